// Without wide vectors each value 0..99 is one four-byte store from a table,
// a short entry's fourth byte being overwritten by the next element. On AVX2
// and AVX-512 the texts of 8 or 16 values are computed at once and each four
// of them packed together by one byte shuffle (the fourth byte of a one-digit
// text left out) and stored at once.
#include "platform/rtl/ListPiece.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/rtl/VectorPath.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

char* WriteElement(char* P, int32_t V) {
  P[0] = ' ';
  P[1] = ' ';
  return std::to_chars(P + 2, P + ListElementMostBytes, V).ptr;  // locale-free, "-" and digits
}

// "  " and the digits of each value 0..99, as the four bytes stored at once.
constexpr auto SmallTexts = [] {
  std::array<uint32_t, 100> Table{};
  for (uint32_t V = 0; V < 100; ++V) {
    const char Text[4] = {' ', ' ', static_cast<char>(V < 10 ? '0' + V : '0' + V / 10),
                          static_cast<char>(V < 10 ? ' ' : '0' + V % 10)};
    Table[V] = std::bit_cast<uint32_t>(Text);
  }
  return Table;
}();

char* WriteTable(char* P, const int32_t* Values, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    const auto Small = static_cast<uint32_t>(Values[I]);
    if (Small < 100) {
      std::memcpy(P, &SmallTexts[Small], 4);
      P += 3 + (Small >= 10);
    } else {
      P = WriteElement(P, Values[I]);
    }
  }
  return P;
}

#if defined(__x86_64__)
// The wide types pass only between functions compiled for them. GCC 12's own
// AVX-512 conversion intrinsics start from an undefined register.
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// For four texts of four bytes, bit K set when text K has two digits: the
// shuffle that keeps bytes 0..2 of each and byte 3 of the two-digit ones.
struct TPack {
  alignas(16) std::array<std::array<uint8_t, 16>, 16> Shuffle;
  std::array<uint8_t, 16> Length;
};
constexpr TPack Packs = [] {
  TPack T{};
  for (unsigned Mask = 0; Mask < 16; ++Mask) {
    unsigned Out = 0;
    for (unsigned K = 0; K < 4; ++K)
      for (unsigned B = 0; B < 3 + ((Mask >> K) & 1); ++B) T.Shuffle[Mask][Out++] = static_cast<uint8_t>(4 * K + B);
    for (unsigned Rest = Out; Rest < 16; ++Rest) T.Shuffle[Mask][Rest] = 0x80;  // a zero byte
    T.Length[Mask] = static_cast<uint8_t>(Out);
  }
  return T;
}();

// The kernel for every width: Values 0..99 a group at a time, any other value
// in a group sends that group to the table.
template <class T>
inline char* WriteGroups(char* P, const int32_t* Values, size_t Count) {
  size_t I = 0;
  for (; I + T::Group <= Count; I += T::Group) {
    const typename T::V V = T::Load(Values + I);
    if (!T::AllSmall(V)) {
      P = WriteTable(P, Values + I, T::Group);
      continue;
    }
    const typename T::V Texts = T::Texts(V);
    const unsigned TwoDigits = T::TwoDigitMask(V);
    for (unsigned Four = 0; Four < T::Group / 4; ++Four) {
      const unsigned Mask = (TwoDigits >> (4 * Four)) & 15;
      const __m128i Packed = T::Shuffle(T::Quarter(Texts, Four), Packs.Shuffle[Mask].data());
      T::Store(P, Packed);
      P += Packs.Length[Mask];
    }
  }
  return WriteTable(P, Values + I, Count - I);
}

// The texts of values 0..99 as 32-bit words: "  ", the tens' digit (or the only
// one), the ones' digit (dropped for one digit). Tens by a 16-bit multiply:
// (V * 6554) >> 16 is V / 10 for every V below 16384.
#define NIZ_AVX2 __attribute__((target("avx2")))
struct TAvx2 {
  using V = __m256i;
  static constexpr size_t Group = 8;
  NIZ_AVX2 static V Load(const int32_t* P) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P)); }
  NIZ_AVX2 static bool AllSmall(V X) {
    const __m256i Largest = _mm256_set1_epi32(99);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(X, Largest), Largest)) == -1;
  }
  NIZ_AVX2 static V Texts(V X) {
    const __m256i Tens = _mm256_mulhi_epu16(X, _mm256_set1_epi32(6554));
    const __m256i Ones = _mm256_sub_epi32(X, _mm256_mullo_epi16(Tens, _mm256_set1_epi32(10)));
    const __m256i First = _mm256_blendv_epi8(Ones, Tens, _mm256_cmpgt_epi32(X, _mm256_set1_epi32(9)));
    return _mm256_add_epi32(_mm256_set1_epi32(0x30302020),
                            _mm256_or_si256(_mm256_slli_epi32(First, 16), _mm256_slli_epi32(Ones, 24)));
  }
  NIZ_AVX2 static unsigned TwoDigitMask(V X) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(X, _mm256_set1_epi32(9)))));
  }
  NIZ_AVX2 static __m128i Quarter(V X, unsigned K) {
    return K == 0 ? _mm256_castsi256_si128(X) : _mm256_extracti128_si256(X, 1);
  }
  NIZ_AVX2 static __m128i Shuffle(__m128i X, const uint8_t* Control) {
    return _mm_shuffle_epi8(X, _mm_load_si128(reinterpret_cast<const __m128i*>(Control)));
  }
  NIZ_AVX2 static void Store(char* P, __m128i X) { _mm_storeu_si128(reinterpret_cast<__m128i*>(P), X); }
};

NIZ_AVX2 __attribute__((flatten)) char* WriteAvx2(char* P, const int32_t* Values, size_t Count) {
  return WriteGroups<TAvx2>(P, Values, Count);
}
#undef NIZ_AVX2

#define NIZ_AVX512 __attribute__((target("avx512f,avx512bw")))
struct TAvx512 {
  using V = __m512i;
  static constexpr size_t Group = 16;
  NIZ_AVX512 static V Load(const int32_t* P) { return _mm512_loadu_si512(P); }
  NIZ_AVX512 static bool AllSmall(V X) { return _mm512_cmpgt_epu32_mask(X, _mm512_set1_epi32(99)) == 0; }
  NIZ_AVX512 static V Texts(V X) {
    const __m512i Tens = _mm512_mulhi_epu16(X, _mm512_set1_epi32(6554));
    const __m512i Ones = _mm512_sub_epi32(X, _mm512_mullo_epi16(Tens, _mm512_set1_epi32(10)));
    const __m512i First = _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(X, _mm512_set1_epi32(9)), Ones, Tens);
    return _mm512_add_epi32(_mm512_set1_epi32(0x30302020),
                            _mm512_or_si512(_mm512_slli_epi32(First, 16), _mm512_slli_epi32(Ones, 24)));
  }
  NIZ_AVX512 static unsigned TwoDigitMask(V X) { return _mm512_cmpgt_epi32_mask(X, _mm512_set1_epi32(9)); }
  NIZ_AVX512 static __m128i Quarter(V X, unsigned K) {
    switch (K) {
      case 0: return _mm512_castsi512_si128(X);
      case 1: return _mm512_extracti32x4_epi32(X, 1);
      case 2: return _mm512_extracti32x4_epi32(X, 2);
      default: return _mm512_extracti32x4_epi32(X, 3);
    }
  }
  NIZ_AVX512 static __m128i Shuffle(__m128i X, const uint8_t* Control) {
    return _mm_shuffle_epi8(X, _mm_load_si128(reinterpret_cast<const __m128i*>(Control)));
  }
  NIZ_AVX512 static void Store(char* P, __m128i X) { _mm_storeu_si128(reinterpret_cast<__m128i*>(P), X); }
};

NIZ_AVX512 __attribute__((flatten)) char* WriteAvx512(char* P, const int32_t* Values, size_t Count) {
  return WriteGroups<TAvx512>(P, Values, Count);
}
#undef NIZ_AVX512
#endif

}  // namespace

char* WriteListPiece(char* P, const int32_t* Values, size_t Count) {
#if defined(__x86_64__)
  switch (CurrentVectorPath()) {
    case TVectorPath::Avx512: return WriteAvx512(P, Values, Count);
    case TVectorPath::Avx2: return WriteAvx2(P, Values, Count);
    case TVectorPath::Sse2: break;
  }
#endif
  return WriteTable(P, Values, Count);
}

namespace {

// Values 0..99 counted a vector at a time: false when one is not. The
// two-digit ones are counted in two interleaved sums, the largest kept to
// tell (unsigned, so that a negative value is large).
#if defined(__x86_64__)
__attribute__((target("avx2"))) bool SmallBytesAvx2(const int32_t* V, size_t N, uint64_t& Bytes) {
  // The largest value (unsigned, so that a negative one is large) and, in two
  // interleaved sums, minus the count of values past one digit.
  const __m256i Nine = _mm256_set1_epi32(9);
  __m256i Max = _mm256_setzero_si256(), TwoA = _mm256_setzero_si256(), TwoB = _mm256_setzero_si256();
  size_t I = 0;
  for (; I + 16 <= N; I += 16) {
    const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(V + I));
    const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(V + I + 8));
    Max = _mm256_max_epu32(Max, _mm256_max_epu32(X, Y));
    TwoA = _mm256_sub_epi32(TwoA, _mm256_cmpgt_epi32(X, Nine));
    TwoB = _mm256_sub_epi32(TwoB, _mm256_cmpgt_epi32(Y, Nine));
  }
  alignas(32) uint32_t Lanes[8], Largest[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(Lanes), _mm256_add_epi32(TwoA, TwoB));
  _mm256_store_si256(reinterpret_cast<__m256i*>(Largest), Max);
  uint64_t Count = 0;
  for (int K = 0; K < 8; ++K) {
    if (Largest[K] > 99) return false;
    Count += Lanes[K];
  }
  for (; I < N; ++I) {
    const auto U = static_cast<uint32_t>(V[I]);
    if (U > 99) return false;
    Count += U > 9;
  }
  Bytes += 3 * N + Count;
  return true;
}

__attribute__((target("avx512f,avx512bw"))) bool SmallBytesAvx512(const int32_t* V, size_t N, uint64_t& Bytes) {
  const __m512i Nine = _mm512_set1_epi32(9), One = _mm512_set1_epi32(1);
  __m512i Max = _mm512_setzero_si512(), TwoA = _mm512_setzero_si512(), TwoB = _mm512_setzero_si512();
  size_t I = 0;
  for (; I + 32 <= N; I += 32) {
    const __m512i X = _mm512_loadu_si512(V + I), Y = _mm512_loadu_si512(V + I + 16);
    Max = _mm512_max_epu32(Max, _mm512_max_epu32(X, Y));
    TwoA = _mm512_mask_add_epi32(TwoA, _mm512_cmpgt_epu32_mask(X, Nine), TwoA, One);
    TwoB = _mm512_mask_add_epi32(TwoB, _mm512_cmpgt_epu32_mask(Y, Nine), TwoB, One);
  }
  alignas(64) uint32_t Lanes[16], Largest[16];
  _mm512_store_si512(Lanes, _mm512_add_epi32(TwoA, TwoB));
  _mm512_store_si512(Largest, Max);
  uint64_t Count = 0;
  for (int K = 0; K < 16; ++K) {
    if (Largest[K] > 99) return false;
    Count += Lanes[K];
  }
  for (; I < N; ++I) {
    const auto U = static_cast<uint32_t>(V[I]);
    if (U > 99) return false;
    Count += U > 9;
  }
  Bytes += 3 * N + Count;
  return true;
}
#endif

bool SmallBytes(const int32_t* V, size_t N, uint64_t& Bytes) {
#if defined(__x86_64__)
  switch (CurrentVectorPath()) {
    case TVectorPath::Avx512: return SmallBytesAvx512(V, N, Bytes);
    case TVectorPath::Avx2: return SmallBytesAvx2(V, N, Bytes);
    case TVectorPath::Sse2: break;
  }
#endif
  uint32_t Wide = 0, TwoDigits = 0;
  for (size_t I = 0; I < N; ++I) {
    const auto U = static_cast<uint32_t>(V[I]);
    Wide |= static_cast<uint32_t>(U > 99);
    TwoDigits += static_cast<uint32_t>(U > 9);
  }
  if (Wide != 0) return false;
  Bytes += 3 * N + TwoDigits;
  return true;
}

}  // namespace

uint64_t ListPieceBytes(const int32_t* Values, size_t Count) {
  uint64_t Bytes = 0;
  constexpr size_t Stretch = 4096;  // a count of two-digit values fits 32 bits
  for (size_t From = 0; From < Count; From += Stretch) {
    const size_t N = std::min(Count - From, Stretch);
    const int32_t* V = Values + From;
    if (SmallBytes(V, N, Bytes)) continue;
    for (size_t I = 0; I < N; ++I) Bytes += ListElementBytes(V[I]);
  }
  return Bytes;
}
