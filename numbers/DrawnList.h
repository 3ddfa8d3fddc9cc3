// The array in the order it was drawn, kept as the generator's state at the
// start of every block of values, with the length of each block's list text.
//
// Why this and not a copy: the list box of "kreiraj" must keep showing the
// drawn order after the sort has reordered the array in place, and a second
// array (or even the values 0..99 a byte each, a quarter of it) would break the
// bound of the program's memory. The generator is a pure function of its
// state, so one state per block of 8192 values (328 bytes, about 1 % of the
// block's 32 KiB) gives any block back in a few microseconds, rejections and
// all, however the array has changed since. The text lengths are counted while
// each block of the fill is still in the cache, so that the list's index costs
// one pass that the fill has already paid for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Random.h"

class TDrawnList {
 public:
  // Values per block: a power of two, so that an element's block is a shift.
  static constexpr size_t BlockValues = 8192;

  TDrawnList() = default;

  // Fills Out[0..Count) from the generator as RandomFill(Out, Count, Range)
  // does, and the generator ends where that leaves it, keeping what gives the
  // values back. EOutOfMemory, before any value is drawn, when the record
  // cannot be had.
  static TDrawnList Fill(int32_t* Out, size_t Count, int32_t Range);

  int64_t Count() const noexcept { return Count_; }
  // The values From..From+Count as they were drawn. Costs the blocks it
  // touches, never the list's length. Asserts nothing beyond the count: From +
  // Count must not pass Count().
  void Read(int64_t From, size_t Count, int32_t* Out) const;
  // TextStarts()[K]: the bytes of the list text ("  " and the decimal text of
  // each value) of the values before block K; the last entry is the whole text.
  const std::vector<uint64_t>& TextStarts() const noexcept { return TextStarts_; }
  // The bytes this record holds.
  size_t Bytes() const noexcept {
    return States_.capacity() * sizeof(TRandomState) + TextStarts_.capacity() * sizeof(uint64_t);
  }

 private:
  std::vector<TRandomState> States_;  // at the start of each block
  std::vector<uint64_t> TextStarts_;
  int64_t Count_ = 0;
  int32_t Range_ = 0;
};
