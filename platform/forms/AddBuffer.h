// The text typed and pasted into a box, kept in the order it came, never moved
// or rewritten: chunks that grow from 4 KiB to 1 MiB (so that a small edit
// takes little and a large paste is never copied again as the store grows),
// with the characters before every 4 KiB so that a byte of it is found at its
// character and back in a binary search and a walk of at most 4 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace forms {

class TAddBuffer {
 public:
  static constexpr uint64_t Stride = 4096;  // bytes between entries of the character index

  uint64_t Size() const noexcept { return Size_; }
  // Appends Text and returns where it starts; EOutOfMemory, with the buffer as
  // it was, when it cannot be had.
  uint64_t Append(std::string_view Text);
  void Read(uint64_t From, uint64_t To, char* Out) const;
  // The characters (bytes that do not continue a UTF-8 sequence) in From..To.
  uint64_t Chars(uint64_t From, uint64_t To) const { return CharsBefore(To) - CharsBefore(From); }
  // The byte after Chars characters from From (a character's start).
  uint64_t ByteAfter(uint64_t From, uint64_t Chars) const;
  size_t MemoryBytes() const noexcept;

 private:
  uint64_t CharsBefore(uint64_t Byte) const;
  size_t ChunkOf(uint64_t Byte) const;

  std::vector<std::unique_ptr<char[]>> Chunks_;
  std::vector<uint64_t> ChunkStarts_;  // and the end of the last chunk
  std::vector<uint64_t> CharIndex_{0};  // characters before K * Stride
  uint64_t Size_ = 0;
  uint64_t Chars_ = 0;
};

}  // namespace forms
