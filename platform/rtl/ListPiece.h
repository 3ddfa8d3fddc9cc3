// The list text of a piece of an array ("  " and the decimal text of each
// value), on the widest vectors the processor has (the same text on every
// path), and its length without making it.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes one element takes: "  -2147483648".
constexpr size_t ListElementMostBytes = 13;
// Room that WriteListPiece may write past the text's end.
constexpr size_t ListPieceSlack = 16;

// Writes "  " and the decimal text of each of Values[0..Count) at P and returns
// the end of the text. P must have room for Count * ListElementMostBytes +
// ListPieceSlack bytes.
char* WriteListPiece(char* P, const int32_t* Values, size_t Count);

// The bytes of "  " and the decimal text of V.
constexpr size_t ListElementBytes(int32_t V) {
  const uint32_t U = V < 0 ? 0u - static_cast<uint32_t>(V) : static_cast<uint32_t>(V);
  size_t Bytes = V < 0 ? 4 : 3;
  for (uint32_t Power = 10; U >= Power; Power *= 10) {
    ++Bytes;
    if (Power == 1000000000u) break;
  }
  return Bytes;
}

// The bytes WriteListPiece writes for Values[0..Count), without writing them;
// a count of the values past one digit when all are 0..99.
uint64_t ListPieceBytes(const int32_t* Values, size_t Count);
