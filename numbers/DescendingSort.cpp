#include "numbers/DescendingSort.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "platform/rtl/HugePages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DescendingSortDetail {

namespace {

constexpr uint32_t SmallValues = 100;  // 0..99
constexpr uint32_t CountingLimit = 1u << 16;
// Arrays of more bytes than a processor's caches hold are written back past them.
constexpr size_t StreamingBytes = size_t{32} << 20;
// Below this a sort by comparison beats the radix sort's fixed cost (four
// tables of 256 counts walked per pass).
constexpr size_t RadixFrom = 256;

// std::fill_n past the caches: an array larger than they are is not read
// first to be overwritten (the caller fences after the last).
int32_t* StreamFill(int32_t* P, size_t Count, int32_t V) {
#if defined(__SSE2__)
  int32_t* const End = P + Count;
  while (P < End && reinterpret_cast<uintptr_t>(P) % 16 != 0) *P++ = V;
  const __m128i Four = _mm_set1_epi32(V);
  for (; End - P >= 4; P += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(P), Four);
  std::fill(P, End, V);
  return End;
#else
  return std::fill_n(P, Count, V);
#endif
}

}  // namespace

bool SortSmallValues(int32_t* A, size_t N, bool Streaming) {
  // Four tables, so that equal neighbours do not wait on each other's count;
  // the last entry of each counts the values outside 0..99.
  alignas(64) size_t Counts[4][SmallValues + 1] = {};
  // Checked a block at a time, so that an array of other values is given up
  // on early.
  constexpr size_t Block = size_t{1} << 16;
  for (size_t From = 0; From < N; From += Block) {
    const size_t To = std::min(N, From + Block);
    size_t I = From;
    for (; I + 4 <= To; I += 4) {
      ++Counts[0][std::min(static_cast<uint32_t>(A[I]), SmallValues)];
      ++Counts[1][std::min(static_cast<uint32_t>(A[I + 1]), SmallValues)];
      ++Counts[2][std::min(static_cast<uint32_t>(A[I + 2]), SmallValues)];
      ++Counts[3][std::min(static_cast<uint32_t>(A[I + 3]), SmallValues)];
    }
    for (; I < To; ++I) ++Counts[0][std::min(static_cast<uint32_t>(A[I]), SmallValues)];
    if ((Counts[0][SmallValues] | Counts[1][SmallValues] | Counts[2][SmallValues] | Counts[3][SmallValues]) != 0)
      return false;
  }
  int32_t* P = A;
  for (int32_t V = static_cast<int32_t>(SmallValues) - 1; V >= 0; --V) {
    const size_t Count = Counts[0][V] + Counts[1][V] + Counts[2][V] + Counts[3][V];
    P = Streaming ? StreamFill(P, Count, V) : std::fill_n(P, Count, V);
  }
#if defined(__SSE2__)
  if (Streaming) _mm_sfence();
#endif
  return true;
}

bool SortByCounting(int32_t* A, size_t N, int32_t Min, int32_t Max) {
  // Entry K counts the value Max - K, so the table is read in the order written.
  const uint32_t Top = static_cast<uint32_t>(Max);
  const uint32_t Range = Top - static_cast<uint32_t>(Min);
  std::unique_ptr<size_t[]> Counts(new (std::nothrow) size_t[size_t{Range} + 1]());
  if (!Counts) return false;
  for (size_t I = 0; I < N; ++I) ++Counts[Top - static_cast<uint32_t>(A[I])];
  int32_t* P = A;
  for (uint32_t K = 0; K <= Range; ++K)
    P = std::fill_n(P, Counts[K], static_cast<int32_t>(Top - K));
  return true;
}

void SortByRadix(int32_t* A, size_t N, int32_t Max, int32_t* Scratch) {
  // The key Max - V (exact in 32 unsigned bits) ascends as V descends.
  const uint32_t Top = static_cast<uint32_t>(Max);
  size_t Counts[4][256] = {};
  for (size_t I = 0; I < N; ++I) {
    const uint32_t Key = Top - static_cast<uint32_t>(A[I]);
    ++Counts[0][Key & 0xFF];
    ++Counts[1][(Key >> 8) & 0xFF];
    ++Counts[2][(Key >> 16) & 0xFF];
    ++Counts[3][Key >> 24];
  }
  int32_t* From = A;
  int32_t* To = Scratch;
  for (int Byte = 0; Byte < 4; ++Byte) {
    size_t* C = Counts[Byte];
    // A byte that all keys share leaves the order as it is.
    if (std::find(C, C + 256, N) != C + 256) continue;
    size_t Start = 0;
    for (int D = 0; D < 256; ++D) {
      const size_t Count = C[D];
      C[D] = Start;
      Start += Count;
    }
    const int Shift = 8 * Byte;
    for (size_t I = 0; I < N; ++I) {
      const int32_t V = From[I];
      To[C[((Top - static_cast<uint32_t>(V)) >> Shift) & 0xFF]++] = V;
    }
    std::swap(From, To);
  }
  if (From != A) std::memcpy(A, From, N * sizeof *A);
}

void SortByComparison(int32_t* A, size_t N) { std::sort(A, A + N, std::greater<>()); }

}  // namespace DescendingSortDetail

void SortValuesDescending(int32_t* A, size_t N) {
  using namespace DescendingSortDetail;
  if (N < 2) return;
  if (SortSmallValues(A, N, N * sizeof *A >= StreamingBytes)) return;

  int32_t Min = A[0], Max = A[0];
  for (size_t I = 1; I < N; ++I) {
    Min = std::min(Min, A[I]);
    Max = std::max(Max, A[I]);
  }
  const uint32_t Range = static_cast<uint32_t>(Max) - static_cast<uint32_t>(Min);
  if (Range == 0) return;
  // A table no longer than the array keeps the counting linear in the count.
  if (Range < CountingLimit && Range <= N && SortByCounting(A, N, Min, Max)) return;
  if (N < RadixFrom) {
    SortByComparison(A, N);
    return;
  }
  // The copy is written all at once, in huge pages where there are some.
  const auto Release = [N](void* Block) { HugePages::Release(Block, N * sizeof(int32_t)); };
  const std::unique_ptr<void, decltype(Release)> Scratch(HugePages::Allocate(N * sizeof *A), Release);
  if (Scratch == nullptr) {
    SortByComparison(A, N);
    return;
  }
  SortByRadix(A, N, Max, static_cast<int32_t*>(Scratch.get()));
}
