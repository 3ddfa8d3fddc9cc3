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

// An edit box holds one line. A text up to this many bytes (the most a GTK
// entry holds, in characters) is its one line, as a screen reader reads it whole;
// a longer one is read as lines of about this size, each ending after the white
// space before a word, so that no read of a line copies the whole text.
inline constexpr size_t LinePieceBytes = 65534;

// A text read a range at a time: a box's text through its model, never whole.
class TTextSource {
 public:
  virtual size_t Size() const = 0;
  // Bytes [From, To) into Out; To <= Size().
  virtual void Read(size_t From, size_t To, char* Out) const = 0;

 protected:
  ~TTextSource() = default;
};

// A word is looked for within this many bytes on either side of the offset:
// a run without white space longer than that is cut there, so that no piece
// reads more than a few lines' worth of the text.
inline constexpr size_t WordReachBytes = LinePieceBytes;

// The byte range [first, second) of the piece of Text at, before or after the
// byte offset At, the pieces delimited by Boundary. A word is a run of
// characters other than white space; a line (and a sentence) is a line piece.
// Each reads what it returns and a window around it (twice the word's size,
// a few hundred bytes at each line end), never the text's length.
std::pair<size_t, size_t> TextPiece(const TTextSource& Text, size_t At, TBoundary Boundary, TWhere Where);
// The same for a text at hand.
std::pair<size_t, size_t> TextPiece(std::string_view Text, size_t At, TBoundary Boundary, TWhere Where);

}  // namespace Accessibility
