// The program's few words on its standard error: a line that never waits on it.
#pragma once

#include <string_view>

namespace forms {

// Writes "<program>: Line" and a line break on the standard error when it can
// take them at once; dropped otherwise (a pipe that nobody reads must never
// stop the window).
void Diagnose(std::string_view Line) noexcept;

}  // namespace forms
