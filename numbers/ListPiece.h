// The list text of a piece of the array, on the widest vectors the processor
// has (the same text on every path).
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
