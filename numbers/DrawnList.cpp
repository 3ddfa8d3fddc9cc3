// The drawn order of the array: its record made with the fill, and blocks made again from it.
#include "numbers/DrawnList.h"

#include <algorithm>
#include <new>

#include "platform/rtl/ListPiece.h"
#include "platform/rtl/SysUtils.h"

TDrawnList TDrawnList::Fill(int32_t* Out, size_t Count, int32_t Range) {
  TDrawnList D;
  const size_t Blocks = (Count + BlockValues - 1) / BlockValues;
  try {
    D.States_.reserve(Blocks);
    D.TextStarts_.reserve(Blocks + 1);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  TRandomState State = RandomState();
  uint64_t Text = 0;
  D.TextStarts_.push_back(0);
  for (size_t From = 0; From < Count; From += BlockValues) {
    const size_t N = std::min(Count - From, BlockValues);
    D.States_.push_back(State);
    RandomFill(State, Out + From, N, Range);
    Text += ListPieceBytes(Out + From, N);
    D.TextStarts_.push_back(Text);
  }
  SetRandomState(State);
  D.Count_ = static_cast<int64_t>(Count);
  D.Range_ = Range;
  return D;
}

void TDrawnList::Read(int64_t From, size_t Count, int32_t* Out) const {
  while (Count > 0) {
    const auto Block = static_cast<size_t>(From) / BlockValues;
    size_t Skip = static_cast<size_t>(From) % BlockValues;
    const size_t N = std::min(Count, BlockValues - Skip);
    TRandomState State = States_[Block];
    // The values before From in its block are made and thrown away, a cached
    // piece at a time.
    int32_t Scratch[1024];
    while (Skip > 0) {
      const size_t K = std::min(Skip, std::size(Scratch));
      RandomFill(State, Scratch, K, Range_);
      Skip -= K;
    }
    RandomFill(State, Out, N, Range_);
    Out += N;
    From += static_cast<int64_t>(N);
    Count -= N;
  }
}
