// The index of a list text: the text's bytes before every block of values, so
// that a byte of the text is found at its element by a binary search and a walk
// through one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace forms {

// Values From..From+Count of a list, into Out; a list's values on request,
// however they are kept (an array, the generator's states, runs).
using TReadValues = std::function<void(int64_t From, size_t Count, int32_t* Out)>;

class TListIndex {
 public:
  TListIndex() = default;
  // Starts as TDrawnList::TextStarts gives them: Starts[K] the text's bytes
  // before value K * BlockValues, the whole text last (one entry per block and
  // one more). std::invalid_argument when they do not fit Count and
  // BlockValues (a power of two) or do not grow.
  TListIndex(int64_t Count, size_t BlockValues, std::vector<uint64_t> Starts);
  // The index made in one pass over the values, a block at a time.
  static TListIndex Of(const TReadValues& Read, int64_t Count, size_t BlockValues);

  int64_t Count() const noexcept { return Count_; }
  size_t BlockValues() const noexcept { return BlockValues_; }
  int64_t Blocks() const noexcept { return static_cast<int64_t>(Starts_.size()) - 1; }
  uint64_t Bytes() const noexcept { return Starts_.back(); }
  uint64_t BlockStart(int64_t Block) const noexcept { return Starts_[static_cast<size_t>(Block)]; }
  // The block whose text holds byte Byte (< Bytes()).
  int64_t BlockOf(uint64_t Byte) const noexcept;
  size_t MemoryBytes() const noexcept { return Starts_.capacity() * sizeof(uint64_t); }

 private:
  int64_t Count_ = 0;
  size_t BlockValues_ = 1;
  std::vector<uint64_t> Starts_{0};
};

}  // namespace forms
