// The text of an edit box as a screen reader reads it: character offsets into
// its UTF-8 bytes and the characters, words and lines around an offset, all
// without copying the text. Plain C++; the accessibility layer serves it.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace Accessibility {

// Character offsets <-> byte offsets of one text. An all-ASCII text (every list
// the program writes) needs no table; any other keeps the byte offset of every
// 1024th character, so that a query walks at most that far.
class TTextIndex {
 public:
  // The text changed in a way not told: the next query reads it again.
  void Invalidate() noexcept { Valid_ = false; }
  // Bytes [At, At + Removed) were replaced by Inserted bytes, now in Text.
  void Replaced(std::string_view Text, size_t At, size_t Removed, size_t Inserted);

  size_t CharCount(std::string_view Text);
  size_t ByteOf(std::string_view Text, size_t Char);  // past the end: the end
  size_t CharOf(std::string_view Text, size_t Byte);  // inside a character: its start

 private:
  void Build(std::string_view Text);
  void Check(std::string_view Text) {
    if (!Valid_ || Size_ != Text.size()) Build(Text);
  }
  static constexpr size_t Step = 1024;
  bool Valid_ = false;
  bool Ascii_ = true;
  size_t Size_ = 0, Chars_ = 0;
  std::vector<size_t> Marks_;  // Marks_[K]: byte offset of character K * Step
};

// The length in bytes of the character that starts at byte I (1 for a byte
// that starts none, so that any bytes can be walked).
size_t CharLength(std::string_view Text, size_t I) noexcept;
// The start of the character before byte I (I > 0).
size_t PreviousChar(std::string_view Text, size_t I) noexcept;
// The length of Text without a character cut short at its end.
size_t WholeCharacters(std::string_view Text) noexcept;
// The code point at byte I (U+FFFD for a byte that starts no character).
char32_t CodePointAt(std::string_view Text, size_t I) noexcept;

enum class TBoundary { Char, WordStart, WordEnd, SentenceStart, SentenceEnd, LineStart, LineEnd };
enum class TWhere { Before, At, After };

// The byte range [first, second) of the piece of Text at, before or after the
// byte offset At, the pieces delimited by Boundary. A word is a run of
// characters other than white space; an edit box holds one line.
std::pair<size_t, size_t> TextPiece(std::string_view Text, size_t At, TBoundary Boundary, TWhere Where);

}  // namespace Accessibility
