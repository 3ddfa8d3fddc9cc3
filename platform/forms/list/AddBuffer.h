// The text typed and pasted into a box, kept in the order it came, never moved
// or rewritten: chunks that grow from 4 KiB to 1 MiB (so that a small edit
// takes little and a large paste is never copied again as the store grows),
// with the characters (and UTF-16 units) before every 4 KiB so that a byte of
// it is found at its character and back in a binary search and a walk of at
// most 4 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace forms {

// Characters (bytes that do not continue a UTF-8 sequence) and the UTF-16
// units they take (two for a character past U+FFFF, a four-byte sequence).
struct TTextCount {
  uint64_t Chars = 0, Units = 0;
  TTextCount& operator+=(const TTextCount& O) noexcept {
    Chars += O.Chars;
    Units += O.Units;
    return *this;
  }
  friend TTextCount operator+(TTextCount A, const TTextCount& B) noexcept { return A += B; }
  friend TTextCount operator-(TTextCount A, const TTextCount& B) noexcept { return {A.Chars - B.Chars, A.Units - B.Units}; }
  bool operator==(const TTextCount&) const = default;
};

// The count of Bytes bytes of ASCII, or of any UTF-8.
inline TTextCount AsciiCount(uint64_t Bytes) noexcept { return {Bytes, Bytes}; }
TTextCount CountText(const char* P, size_t N) noexcept;

class TAddBuffer {
 public:
  static constexpr uint64_t Stride = 4096;  // bytes between entries of the character index

  uint64_t Size() const noexcept { return Size_; }
  // Appends Text and returns where it starts; EOutOfMemory, with the buffer as
  // it was, when it cannot be had.
  uint64_t Append(std::string_view Text);
  void Read(uint64_t From, uint64_t To, char* Out) const;
  // The characters and units in From..To.
  TTextCount Count(uint64_t From, uint64_t To) const { return CountBefore(To) - CountBefore(From); }
  // The byte after Count characters (Units: UTF-16 units) from From, a
  // character's start; a unit inside a character counts as that character's start.
  uint64_t ByteAfter(uint64_t From, uint64_t Count, bool Units) const;
  size_t MemoryBytes() const noexcept;

 private:
  TTextCount CountBefore(uint64_t Byte) const;
  size_t ChunkOf(uint64_t Byte) const;

  std::vector<std::unique_ptr<char[]>> Chunks_;
  std::vector<uint64_t> ChunkStarts_;  // and the end of the last chunk
  std::vector<TTextCount> Index_{TTextCount{}};  // the count before K * Stride
  uint64_t Size_ = 0;
  TTextCount Counted_;
};

}  // namespace forms
