// A sorted array as runs of equal values: the list of the sort's result kept
// without a copy of the array, in a few bytes per distinct value (at most 100
// runs for the values the program draws), and unchanged when the array is
// replaced later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TValueRuns {
 public:
  TValueRuns() = default;

  // The runs of Sorted, which is in non-increasing (or non-decreasing) order:
  // each run's end found by a galloping search, so that the cost is the runs
  // times the logarithm of the count, not the count. EOutOfMemory when the
  // runs cannot be had.
  static TValueRuns OfSorted(std::span<const int32_t> Sorted);

  int64_t Count() const noexcept { return Ends_.empty() ? 0 : Ends_.back(); }
  size_t Runs() const noexcept { return Values_.size(); }
  // The values From..From+Count; From + Count must not pass Count().
  void Read(int64_t From, size_t Count, int32_t* Out) const;
  // As TDrawnList::TextStarts: the list text's bytes before every block of
  // BlockValues values, and the whole text last.
  std::vector<uint64_t> TextStarts(size_t BlockValues) const;

 private:
  std::vector<int32_t> Values_;
  std::vector<int64_t> Ends_;  // Ends_[K]: one past the last index of run K
};
