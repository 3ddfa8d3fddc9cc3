// Sorting into non-increasing order, in time linear in the count for the values
// the program draws. Equal values cannot be told apart, so only the sorted
// values themselves matter, not how they got there.
#pragma once

#include <cstddef>
#include <cstdint>

// Sorts A[0..N) into non-increasing order, in place. Values 0..99 (what
// CreateElements draws) take one counting pass and one writing pass and no
// storage; other values a counting sort over their range when it is narrow,
// otherwise a radix sort through a copy (std::sort when the copy cannot be had).
void SortValuesDescending(int32_t* A, size_t N);

// The paths one by one, for tests and benchmarks; each sorts A[0..N) in place.
namespace DescendingSortDetail {

// Values 0..99 only: counts them and writes them back, Streaming past the
// caches (for an array larger than they are). Returns false, with A as it
// was, when some value lies outside 0..99.
bool SortSmallValues(int32_t* A, size_t N, bool Streaming);

// Values in Min..Max, with Max - Min below 2^16 (a table of that many counts).
// Returns false, with A as it was, when the table cannot be had.
bool SortByCounting(int32_t* A, size_t N, int32_t Min, int32_t Max);

// Any values, none above Max, through Scratch[0..N): a byte of Max - A[i] a
// pass; a byte that is the same in every element takes no pass.
void SortByRadix(int32_t* A, size_t N, int32_t Max, int32_t* Scratch);

// When no copy can be had: in place, n log n.
void SortByComparison(int32_t* A, size_t N);

}  // namespace DescendingSortDetail
