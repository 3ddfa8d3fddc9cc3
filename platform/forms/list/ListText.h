// The text of a list box that shows an array's list: a prefix, then "  " and
// the decimal text of each value, made only for the bytes that are read.
//
// What it is a view of: not of the program's array, which the sort reorders in
// place and "kreiraj" replaces, but of a sequence of values that does not
// change once shown, read through TReadValues (the drawn order kept as the
// generator's states, the sorted result kept as runs, or a plain array). With
// the index of its text's lengths, any byte range costs the blocks it touches:
// a binary search for the first block, the block's values made again, a walk
// to the first element, and the text of the elements that are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/list/ListIndex.h"

namespace forms {

class TListText {
 public:
  // Prefix must be ASCII, as the list is: a byte of the text is a character.
  // std::invalid_argument otherwise.
  TListText(std::string Prefix, TListIndex Index, TReadValues Read);

  uint64_t Length() const noexcept { return Prefix_.size() + Index_.Bytes(); }
  int64_t Count() const noexcept { return Index_.Count(); }
  const TListIndex& Index() const noexcept { return Index_; }

  // Bytes From..To (To <= Length()) into Out.
  void Read(uint64_t From, uint64_t To, char* Out) const;
  // The same as a string; EOutOfMemory when it cannot be had.
  std::string Text(uint64_t From, uint64_t To) const;

  // The element whose text holds byte Byte (-1 in the prefix) and the byte at
  // which that text ("  " first) starts.
  struct TElementAt {
    int64_t Element;
    uint64_t Start;
  };
  TElementAt ElementAt(uint64_t Byte) const;
  // The byte at which element Element's text starts (Length() for Count()).
  uint64_t ElementStart(int64_t Element) const;

 private:
  // Walks block Block's values from its start to the element holding list byte
  // Byte; Values receives the block's values.
  TElementAt WalkBlock(int64_t Block, uint64_t Byte, const int32_t*& Values, size_t& InBlock) const;
  // Block Block's values, made again unless it is the block read last: a
  // draw, the caret's scrolling and a screen reader's read after a key each
  // read the same block, and making a block's values again is most of a
  // read's cost. Valid until the next call; the view is read on the window's
  // thread only.
  const int32_t* BlockValues(int64_t Block) const;

  std::string Prefix_;
  TListIndex Index_;
  TReadValues Read_;
  mutable std::unique_ptr<int32_t[]> Cached_;
  mutable int64_t CachedBlock_ = -1;
};

}  // namespace forms
