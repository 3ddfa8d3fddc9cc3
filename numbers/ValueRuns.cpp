// The runs of a sorted array: finding them, reading values and text lengths from them.
#include "numbers/ValueRuns.h"

#include <algorithm>
#include <new>

#include "platform/rtl/ListPiece.h"
#include "platform/rtl/SysUtils.h"

TValueRuns TValueRuns::OfSorted(std::span<const int32_t> Sorted) {
  TValueRuns R;
  const auto N = static_cast<int64_t>(Sorted.size());
  try {
    for (int64_t At = 0; At < N;) {
      const int32_t V = Sorted[static_cast<size_t>(At)];
      // Gallop: the run reaches at least At + Step - 1 while the value there is V.
      int64_t Low = At, Step = 1;  // Sorted[Low] == V
      while (Low + Step < N && Sorted[static_cast<size_t>(Low + Step)] == V) {
        Low += Step;
        Step *= 2;
      }
      int64_t High = std::min(N, Low + Step);  // Sorted[High] != V, or High == N
      while (High - Low > 1) {
        const int64_t Mid = Low + (High - Low) / 2;
        if (Sorted[static_cast<size_t>(Mid)] == V) Low = Mid;
        else High = Mid;
      }
      R.Values_.push_back(V);
      R.Ends_.push_back(High);
      At = High;
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  return R;
}

void TValueRuns::Read(int64_t From, size_t Count, int32_t* Out) const {
  size_t Run = static_cast<size_t>(std::upper_bound(Ends_.begin(), Ends_.end(), From) - Ends_.begin());
  while (Count > 0) {
    const auto N = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(Count), Ends_[Run] - From));
    std::fill_n(Out, N, Values_[Run]);
    Out += N;
    From += static_cast<int64_t>(N);
    Count -= N;
    ++Run;
  }
}

std::vector<uint64_t> TValueRuns::TextStarts(size_t BlockValues) const {
  const auto N = static_cast<uint64_t>(Count());
  std::vector<uint64_t> Starts;
  try {
    Starts.reserve(static_cast<size_t>((N + BlockValues - 1) / BlockValues + 1));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  // Walks the block boundaries and the run ends together.
  uint64_t Text = 0, At = 0;
  size_t Run = 0;
  Starts.push_back(0);
  for (uint64_t Boundary = BlockValues;; Boundary += BlockValues) {
    const uint64_t To = std::min(Boundary, N);
    while (At < To) {
      const uint64_t Step = std::min<uint64_t>(To, static_cast<uint64_t>(Ends_[Run])) - At;
      Text += Step * ListElementBytes(Values_[Run]);
      At += Step;
      if (At == static_cast<uint64_t>(Ends_[Run])) ++Run;
    }
    Starts.push_back(Text);
    if (To == N) break;
  }
  if (N == 0) Starts.resize(1);
  return Starts;
}
