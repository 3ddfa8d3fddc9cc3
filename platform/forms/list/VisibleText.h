// What a draw of a one-line box needs from its text: the bytes from a first
// visible one, for a count of bytes or up to a width in pixels, and the byte
// under a pixel. Each costs what is on screen (plus the logarithm of the
// pieces), never the text's length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/list/PieceTable.h"

namespace forms {

// The width in pixels of a piece of text as the box draws it; the width of
// two pieces side by side is taken to be the sum of theirs (true of the list's
// fonts, which have no kerning between the characters the list holds).
using TMeasureText = std::function<double(std::string_view Text)>;

// Up to Bytes bytes from From, cut back to the last whole character.
std::string TextFrom(const TPieceTable& Text, uint64_t From, uint64_t Bytes);

struct TVisibleText {
  std::string Text;  // from the first visible byte
  double Width;      // of Text
};
// The characters from From (a character's start) that a box Width pixels
// wide shows: all that fit, and the one cut off at the edge.
TVisibleText VisibleText(const TPieceTable& Text, uint64_t From, double Width, const TMeasureText& Measure);

// The character boundary nearest to X pixels right of where byte From is
// drawn: where a click there puts the caret.
uint64_t ByteAtX(const TPieceTable& Text, uint64_t From, double X, const TMeasureText& Measure);

}  // namespace forms
