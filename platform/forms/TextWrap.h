// Text wrapping for the error box: lines no wider than a width, measured by a
// function the caller gives (so that it needs no display).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// The width of a piece of UTF-8 text as it would be drawn.
using TMeasure = std::function<double(std::string_view Piece)>;

// Breaks Text into lines no wider than Width, and of at most 1000 characters
// and 4000 bytes whatever their width, at spaces where it can and anywhere in
// a word too long for a line; a line break starts a new line,
// other control characters show as spaces and a byte that is no character as
// U+FFFD. Stops after MaxLines and marks the cut with an ellipsis. Only what is
// shown is measured, so any length wraps at once. Widest: the widest line,
// rounded up.
std::vector<std::string> WrapText(std::string_view Text, int Width, size_t MaxLines, int& Widest,
                                  const TMeasure& Measure);
// The most bytes of a text that MaxLines lines take in: a text longer than
// this wraps into the same lines as its first WrapReach(MaxLines) bytes.
size_t WrapReach(size_t MaxLines) noexcept;

}  // namespace forms
