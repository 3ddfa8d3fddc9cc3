// Word boundaries over a piece table, for Ctrl+arrows and the double-click:
// each costs the bytes it walks (the word and the gap at the caret) and the
// logarithm of the pieces, never the text's length.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/forms/list/PieceTable.h"

namespace forms {

// Whether a byte belongs to a word. The Linux box's rule, which it has always
// had: letters, digits, any byte of a character past ASCII, and # % & - / @ \ _ ~.
bool IsWordByte(unsigned char C) noexcept;
using TIsWordByte = bool (*)(unsigned char) noexcept;

// From Position back over the gap before it, then over the word before that:
// the start of the word at or before the caret (Ctrl+Left).
uint64_t WordStart(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord = IsWordByte);
// From Position on over the gap, then over the word: the end of the word at or
// after the caret (Ctrl+Right on Linux).
uint64_t WordEnd(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord = IsWordByte);
// From Position on over the rest of the word, then over the gap: the start of
// the next word (Ctrl+Right as the Windows box moves).
uint64_t NextWordStart(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord = IsWordByte);
// Back, and on, over the word bytes at Position only: the ends of what the
// mouse selects by words (a double-click, and the drag after it).
uint64_t MouseWordStart(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord = IsWordByte);
uint64_t MouseWordEnd(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord = IsWordByte);
// What a double-click at byte Position selects, as the Linux box does: from
// the mouse's word start at Position to its word end after the character there.
std::pair<uint64_t, uint64_t> WordAt(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord = IsWordByte);

}  // namespace forms
