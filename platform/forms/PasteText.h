// What a paste brings into an edit box: a clipboard text made valid UTF-8 and
// cut to its first line (no display needed, so that it is tested as a table).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace forms {

// Whether Text is well-formed UTF-8 (no stray, overlong or surrogate
// sequence, nothing beyond U+10FFFF).
bool ValidUtf8(std::string_view Text) noexcept;
// Text with each byte that starts no well-formed sequence replaced by U+FFFD.
std::string RepairedUtf8(std::string_view Text);
// Latin-1 text (the selection type STRING) as UTF-8.
std::string Utf8FromLatin1(std::string_view Text);
// Text up to its first line break (CR or LF): a single-line box takes one line.
std::string_view FirstLine(std::string_view Text) noexcept;

// The same rules for the UTF-16 text the Windows clipboard holds: one line, and
// each half of a pair that stands alone replaced by U+FFFD.
std::u16string_view FirstLine(std::u16string_view Text) noexcept;
void RepairUtf16(std::u16string& Text) noexcept;

}  // namespace forms
