// An independent model of the count text: what StrToInt and CreateElements must
// do with any text. Written from the conversion rules alone and by another method
// than the library: the text is split into its parts first, every digit goes into
// a number of unbounded size, and only then is the value held against the range.
// A fault of one is then not repeated by the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CountTextReference {

// The value the text stands for, or nothing when it is not a valid integer text.
std::optional<int32_t> ParseInteger(std::string_view Text);

// "'<text>' is not a valid integer value", the text byte for byte.
std::string ConvertMessage(std::string_view Text);

// The largest count whose 4-byte elements fit in 2147483647 bytes.
inline constexpr int32_t MaxCount = 536870911;

enum class TCreateOutcome { Created, ConvertError, RangeError };

struct TCreateExpectation {
  TCreateOutcome Outcome;
  int32_t Count;  // meaningful for Created only
};

// What CreateElements must do with the text (leaving out storage that cannot
// be had, which depends on the machine).
TCreateExpectation ExpectCreate(std::string_view Text);

}  // namespace CountTextReference
