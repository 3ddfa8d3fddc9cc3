// The list text made for the bytes that are read: blocks found through the index, values made again, text written.
#include "platform/forms/list/ListText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/rtl/ListPiece.h"
#include "platform/rtl/SysUtils.h"

namespace forms {

// Makes any byte range of the list's text on request. Read copies the prefix part, then asks the
// index for the block of the first list byte, lets WalkBlock find the element there and writes
// text from that element on, block after block. ElementAt and ElementStart use the same index to
// turn bytes into elements and back. All of them get values through BlockValues, which keeps one
// block in a shared buffer, so a pointer from it lasts only until another block is asked for.
TListText::TListText(std::string Prefix, TListIndex Index, TReadValues Read)
    : Prefix_(std::move(Prefix)), Index_(std::move(Index)), Read_(std::move(Read)) {
  for (const char C : Prefix_)
    if (static_cast<unsigned char>(C) >= 0x80) throw std::invalid_argument("a list prefix that is not ASCII");
}

const int32_t* TListText::BlockValues(int64_t Block) const {
  if (Block != CachedBlock_) {
    if (!Cached_) Cached_.reset(new int32_t[Index_.BlockValues()]);
    // Should Read_ throw, the half-filled buffer must not pass for the block it held before.
    CachedBlock_ = -1;  // until the values are there
    const int64_t First = Block * static_cast<int64_t>(Index_.BlockValues());
    Read_(First, static_cast<size_t>(std::min<int64_t>(Index_.Count() - First, static_cast<int64_t>(Index_.BlockValues()))),
          Cached_.get());
    CachedBlock_ = Block;
  }
  return Cached_.get();
}

TListText::TElementAt TListText::WalkBlock(int64_t Block, uint64_t Byte, const int32_t*& Values, size_t& InBlock) const {
  const int64_t First = Block * static_cast<int64_t>(Index_.BlockValues());
  const auto N = static_cast<size_t>(std::min<int64_t>(Index_.Count() - First, static_cast<int64_t>(Index_.BlockValues())));
  Values = BlockValues(Block);
  uint64_t At = Index_.BlockStart(Block);
  size_t I = 0;
  // Whole stretches of values counted at once, then one value at a time.
  constexpr size_t Stretch = 256;
  while (I + Stretch < N) {
    const uint64_t Next = At + ListPieceBytes(Values + I, Stretch);
    if (Next > Byte) break;
    At = Next;
    I += Stretch;
  }
  for (; I + 1 < N; ++I) {
    const uint64_t Next = At + ListElementBytes(Values[I]);
    if (Next > Byte) break;
    At = Next;
  }
  InBlock = I;
  return {First + static_cast<int64_t>(I), At};
}

void TListText::Read(uint64_t From, uint64_t To, char* Out) const {
  if (From < Prefix_.size()) {
    const uint64_t End = std::min<uint64_t>(To, Prefix_.size());
    std::memcpy(Out, Prefix_.data() + From, End - From);
    Out += End - From;
    From = End;
  }
  // An empty range or one wholly in the prefix ends here, before the subtraction could wrap or a
  // block be looked up.
  if (From >= To) return;
  // From here on in bytes of the list, past the prefix.
  From -= Prefix_.size();
  To -= Prefix_.size();
  const int32_t* Values = nullptr;
  constexpr size_t PieceValues = 256;
  char Piece[PieceValues * ListElementMostBytes + ListPieceSlack];
  int64_t Block = Index_.BlockOf(From);
  size_t I = 0;
  uint64_t At = WalkBlock(Block, From, Values, I).Start;  // where element I's text starts
  for (;;) {
    const int64_t First = Block * static_cast<int64_t>(Index_.BlockValues());
    const auto N = static_cast<size_t>(std::min<int64_t>(Index_.Count() - First, static_cast<int64_t>(Index_.BlockValues())));
    while (I < N && From < To) {
      const size_t K = std::min(PieceValues, N - I);
      const char* End = WriteListPiece(Piece, Values + I, K);
      const uint64_t PieceEnd = At + static_cast<uint64_t>(End - Piece);
      // The first piece may start before From, and the last may run past To. With At 100, From
      // 103, To 120 and a piece of 40 bytes, Take is 120 - 103 = 17, copied from Piece + 3. Later
      // pieces start exactly at From.
      const uint64_t Take = std::min(PieceEnd, To) - From;
      std::memcpy(Out, Piece + (From - At), Take);
      Out += Take;
      From += Take;
      At = PieceEnd;
      I += K;
    }
    if (From >= To) return;
    // To must not exceed Length(), or this would step past the last block.
    Values = BlockValues(++Block);
    I = 0;
  }
}

std::string TListText::Text(uint64_t From, uint64_t To) const {
  std::string Out;
  try {
    Out.resize(To - From);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
  Read(From, To, Out.data());
  return Out;
}

TListText::TElementAt TListText::ElementAt(uint64_t Byte) const {
  if (Byte < Prefix_.size()) return {-1, 0};
  const uint64_t InList = Byte - Prefix_.size();
  const int32_t* Values = nullptr;
  size_t I = 0;
  TElementAt At = WalkBlock(Index_.BlockOf(InList), InList, Values, I);
  // WalkBlock counts from the start of the list, callers from the start of the prefix.
  At.Start += Prefix_.size();
  return At;
}

uint64_t TListText::ElementStart(int64_t Element) const {
  if (Element >= Index_.Count()) return Length();
  const int64_t Block = Element / static_cast<int64_t>(Index_.BlockValues());
  const int64_t First = Block * static_cast<int64_t>(Index_.BlockValues());
  const auto N = static_cast<size_t>(Element - First);
  // With blocks of 1024 values, element 2050 starts after block 2's start plus the text of that
  // block's first two values.
  return Prefix_.size() + Index_.BlockStart(Block) + ListPieceBytes(BlockValues(Block), N);
}

}  // namespace forms
