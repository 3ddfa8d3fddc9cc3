// The index of a list text: checked, made in one pass, searched.
#include "platform/forms/list/ListIndex.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/rtl/ListPiece.h"

namespace forms {

// Maps a byte of the list's text to its block through running totals of text length. Of reads the
// values a block at a time, adds up their text's bytes and passes the totals to the constructor,
// which checks them; BlockOf then searches them.
TListIndex::TListIndex(int64_t Count, size_t BlockValues, std::vector<uint64_t> Starts)
    : Count_(Count), BlockValues_(BlockValues), Starts_(std::move(Starts)) {
  // The order matters: the sign and the power of two are tested before the division, the size
  // before Starts_[0]. Ten values in blocks of 4 need 10 / 4 + 1 + 1 = 4 entries.
  const bool Fits = Count >= 0 && std::has_single_bit(BlockValues) &&
                    Starts_.size() == static_cast<size_t>(Count) / BlockValues +
                                          (static_cast<size_t>(Count) % BlockValues != 0) + 1 &&
                    Starts_[0] == 0 && std::is_sorted(Starts_.begin(), Starts_.end());
  if (!Fits) throw std::invalid_argument("a list index that does not fit its list");
}

TListIndex TListIndex::Of(const TReadValues& Read, int64_t Count, size_t BlockValues) {
  std::vector<uint64_t> Starts{0};
  Starts.reserve(static_cast<size_t>(Count) / BlockValues + 2);
  const std::unique_ptr<int32_t[]> Values(new int32_t[BlockValues]);
  for (int64_t From = 0; From < Count; From += static_cast<int64_t>(BlockValues)) {
    const auto N = static_cast<size_t>(std::min<int64_t>(Count - From, static_cast<int64_t>(BlockValues)));
    Read(From, N, Values.get());
    Starts.push_back(Starts.back() + ListPieceBytes(Values.get(), N));
  }
  return TListIndex(Count, BlockValues, std::move(Starts));
}

// The total at the end is left out of the search. With starts 0, 10, 25 and total 31, byte 10
// gives block 1 and byte 30 block 2.
int64_t TListIndex::BlockOf(uint64_t Byte) const noexcept {
  // The last block starting at or before Byte; empty blocks cannot occur.
  return std::upper_bound(Starts_.begin(), Starts_.end() - 1, Byte) - Starts_.begin() - 1;
}

}  // namespace forms
