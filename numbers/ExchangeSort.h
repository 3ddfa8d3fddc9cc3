// The descending exchange sort, made fast without changing a single exchange.
//
// The algorithm: for i = 0..n-2, for j = i+1..n-1, exchange A[i] and A[j] when
// A[j] > A[i]. Within pass i, A[i] only grows, and an exchange only lowers A[j]
// (it receives the smaller old A[i]). So an element that is not greater than the
// running A[i] takes part in no exchange, and a run of such elements can be
// skipped as a whole. This keeps, for every block of BlockSize elements, an
// upper bound of its values (exact until an exchange inside it lowers a value,
// when it is recomputed); a pass then looks at the bounds, sixteen at a time
// with a vectorizable test, and walks element by element only through blocks
// that hold something greater than the running A[i].
//
// The observer is called with (i, j) for every exchange, in order; the program
// passes TNoExchangeObserver, tests record them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The observer of a sort whose exchanges nobody watches.
struct TNoExchangeObserver {
  void operator()(size_t, size_t) const noexcept {}
};

namespace ExchangeSortDetail {

constexpr size_t BlockSize = 16;
constexpr size_t BoundGroup = 16;  // bounds tested together

// True when any of V[0..Count) is greater than M; written so that the compiler
// vectorizes it (no early exit inside the group).
inline bool AnyGreater(const int32_t* V, size_t Count, int32_t M) {
  int32_t Found = 0;
  for (size_t K = 0; K < Count; ++K) Found |= V[K] > M;
  return Found != 0;
}

// Bit K set when V[K] > M, for the BoundGroup values V[0..BoundGroup).
inline uint32_t GreaterMask(const int32_t* V, int32_t M) {
  static_assert(BoundGroup == 16, "one 16-bit mask per group");
#if defined(__SSE2__)
  const __m128i Ms = _mm_set1_epi32(M);
  const auto* P = reinterpret_cast<const __m128i*>(V);
  const __m128i Low = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_loadu_si128(P), Ms),
                                      _mm_cmpgt_epi32(_mm_loadu_si128(P + 1), Ms));
  const __m128i High = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_loadu_si128(P + 2), Ms),
                                       _mm_cmpgt_epi32(_mm_loadu_si128(P + 3), Ms));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(Low, High)));
#else
  uint32_t Mask = 0;
  for (size_t K = 0; K < BoundGroup; ++K) Mask |= static_cast<uint32_t>(V[K] > M) << K;
  return Mask;
#endif
}

inline int32_t MaxOf(const int32_t* V, size_t Count) {
  int32_t M = V[0];
  for (size_t K = 1; K < Count; ++K) M = V[K] > M ? V[K] : M;
  return M;
}

// The literal inner loop over A[From..To), with A[i] held in M.
template <class Observer>
inline int32_t Walk(int32_t* A, size_t I, size_t From, size_t To, int32_t M, Observer& Exchanged) {
  if constexpr (std::is_same_v<std::remove_cvref_t<Observer>, TNoExchangeObserver>) {
    // Unwatched, an exchange is A[J] = min(A[J], M) and M = max(A[J], M): the
    // same values without a branch, which would be mispredicted at every
    // exchange.
    for (size_t J = From; J < To; ++J) {
      const int32_t X = A[J];
      A[J] = std::min(X, M);
      M = std::max(X, M);
    }
    return M;
  }
  for (size_t J = From; J < To; ++J) {
    if (A[J] > M) {
      const int32_t Old = M;
      M = A[J];
      A[J] = Old;
      Exchanged(I, J);
    }
  }
  return M;
}

// Walk over the block A[From..To) that returns its new bound.
template <class Observer>
inline int32_t WalkBlock(int32_t* A, size_t I, size_t From, size_t To, int32_t& M, Observer& Exchanged) {
  if constexpr (std::is_same_v<std::remove_cvref_t<Observer>, TNoExchangeObserver>) {
    // The bound taken along: the largest of the values left behind.
    int32_t Left = INT32_MIN;
    for (size_t J = From; J < To; ++J) {
      const int32_t X = A[J];
      A[J] = std::min(X, M);
      Left = std::max(Left, A[J]);
      M = std::max(X, M);
    }
    return Left;
  }
  M = Walk(A, I, From, To, M, Exchanged);
  return MaxOf(A + From, To - From);
}

// Block skipping without the bounds: each block is tested in full. Used when
// the bounds' storage cannot be had.
template <class Observer>
void SortWithoutBounds(int32_t* A, size_t N, Observer& Exchanged) {
  for (size_t I = 0; I + 1 < N; ++I) {
    int32_t M = A[I];
    size_t J = I + 1;
    for (; J + BlockSize <= N; J += BlockSize)
      if (AnyGreater(A + J, BlockSize, M)) M = Walk(A, I, J, J + BlockSize, M, Exchanged);
    M = Walk(A, I, J, N, M, Exchanged);
    A[I] = M;
  }
}

}  // namespace ExchangeSortDetail

template <class Observer>
void ExchangeSortDescending(int32_t* A, size_t N, Observer&& Exchanged) {
  using namespace ExchangeSortDetail;
  if (N < 2) return;
  const size_t Blocks = (N + BlockSize - 1) / BlockSize;
  // Padded to whole groups with the smallest value, which is never greater.
  const size_t Padded = (Blocks + BoundGroup - 1) / BoundGroup * BoundGroup;
  std::unique_ptr<int32_t[]> Bound(new (std::nothrow) int32_t[Padded]);
  if (!Bound) {
    SortWithoutBounds(A, N, Exchanged);
    return;
  }
  for (size_t B = 0; B < Blocks; ++B) {
    const size_t Begin = B * BlockSize;
    Bound[B] = MaxOf(A + Begin, std::min(BlockSize, N - Begin));
  }
  std::fill(Bound.get() + Blocks, Bound.get() + Padded, INT32_MIN);

  for (size_t I = 0; I + 1 < N; ++I) {
    int32_t M = A[I];
    // The rest of the block that holds I + 1 is walked as it is; its bound is
    // never used again, since from here on that block is never whole in range.
    size_t B = (I + 1) / BlockSize + 1;
    M = Walk(A, I, I + 1, std::min(B * BlockSize, N), M, Exchanged);
    while (B < Blocks) {
      // The blocks of B's group, from B on, whose bound is above M; a group
      // without one is passed over with this one test.
      const size_t Group = B - B % BoundGroup;
      const auto From = static_cast<unsigned>(B - Group);
      uint32_t Above = GreaterMask(Bound.get() + Group, M) >> From << From;
      while (Above != 0) {
        const auto At = static_cast<unsigned>(std::countr_zero(Above));
        const size_t Begin = (Group + At) * BlockSize;
        const size_t End = std::min(Begin + BlockSize, N);
        Bound[Group + At] = WalkBlock(A, I, Begin, End, M, Exchanged);
        // M has grown: of the later blocks, only those still above it are left.
        Above = GreaterMask(Bound.get() + Group, M) >> (At + 1) << (At + 1);
      }
      B = Group + BoundGroup;
    }
    A[I] = M;
  }
}
