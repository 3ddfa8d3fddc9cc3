// The generator is eight independent xoshiro256** lanes, stepped together so that
// the compiler can keep them in vector registers. One step of all lanes gives a
// block of sixteen 32-bit words (the low halves of lanes 0..7, then the high
// halves); the words of successive blocks, in that order, form the one stream
// that both Random and RandomFill read. A draw over 0..Range-1 takes words from
// the stream until Lemire's multiply-and-reject test accepts one, which makes
// every value exactly equally likely.
#include "platform/rtl/Random.h"

#include <cstring>

#include "platform/rtl/System.h"
#include "platform/rtl/VectorPath.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int Lanes = 8;
constexpr int BlockWords = 2 * Lanes;

struct TGenerator {
  uint64_t S0[Lanes], S1[Lanes], S2[Lanes], S3[Lanes];
  uint32_t Block[BlockWords];
  int Next = BlockWords;  // index of the next unread word of Block
  uint32_t Seed = 0;
};

TGenerator Generator;
bool Seeded = false;

inline uint64_t Rotl(uint64_t X, int K) { return (X << K) | (X >> (64 - K)); }

uint64_t SplitMix64(uint64_t& State) {
  uint64_t Z = (State += 0x9E3779B97F4A7C15u);
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
  return Z ^ (Z >> 31);
}

// One step of every lane; writes the block's sixteen words to Out.
inline void StepLanes(TGenerator& G, uint32_t* __restrict Out) {
  for (int K = 0; K < Lanes; ++K) {
    const uint64_t Result = Rotl(G.S1[K] * 5, 7) * 9;
    const uint64_t T = G.S1[K] << 17;
    G.S2[K] ^= G.S0[K];
    G.S3[K] ^= G.S1[K];
    G.S1[K] ^= G.S2[K];
    G.S0[K] ^= G.S3[K];
    G.S2[K] ^= T;
    G.S3[K] = Rotl(G.S3[K], 45);
    Out[K] = static_cast<uint32_t>(Result);
    Out[Lanes + K] = static_cast<uint32_t>(Result >> 32);
  }
}

// Words with a low product below this are rejected: (2^32 - Range) mod Range.
inline uint32_t RejectThreshold(uint32_t Range) { return (0u - Range) % Range; }

uint32_t NextWord(TGenerator& G) {
  if (G.Next == BlockWords) {
    StepLanes(G, G.Block);
    G.Next = 0;
  }
  return G.Block[G.Next++];
}

uint32_t Draw(TGenerator& G, uint32_t Range, uint32_t Threshold) {
  for (;;) {
    const uint64_t Product = static_cast<uint64_t>(NextWord(G)) * Range;
    if (static_cast<uint32_t>(Product) >= Threshold) return static_cast<uint32_t>(Product >> 32);
  }
}

// Whole blocks straight into Out: Blocks of them, or fewer when a word of a
// block is rejected. A rejected word is rare (for 0..99 about one in 45
// million); the block it occurs in is left in the block buffer, to be redone
// word by word, so that the stream stays the same. Returns the blocks written.
//
// One kernel for every vector width: the lanes, Lanes64 to a register, stepped
// with the operations of a traits class below. Each width is compiled for its
// own instructions (the entry points' target and flatten attributes) and chosen
// at run time.
#if defined(__SSE2__)
// The wide types pass only between functions compiled for them. GCC 12's own
// AVX-512 conversion intrinsics start from an undefined register.
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <class T>
inline size_t WholeBlocksOf(TGenerator& G, int32_t* Out, size_t Blocks, uint32_t Range, uint32_t Threshold) {
  using V = typename T::V;
  constexpr int Regs = Lanes / T::Lanes64;
  V S0[Regs], S1[Regs], S2[Regs], S3[Regs];
  for (int P = 0; P < Regs; ++P) {
    S0[P] = T::Load(G.S0 + P * T::Lanes64);
    S1[P] = T::Load(G.S1 + P * T::Lanes64);
    S2[P] = T::Load(G.S2 + P * T::Lanes64);
    S3[P] = T::Load(G.S3 + P * T::Lanes64);
  }
  const V R = T::Broadcast(Range);
  size_t B = 0;
  for (; B < Blocks; ++B) {
    V Result[Regs], Products[2 * Regs];
    for (int P = 0; P < Regs; ++P) {
      const V Times5 = T::Add(S1[P], T::template Shl<2>(S1[P]));
      const V Rotated = T::template Rotl<7>(Times5);
      Result[P] = T::Add(Rotated, T::template Shl<3>(Rotated));
      const V Shifted = T::template Shl<17>(S1[P]);
      S2[P] = T::Xor(S2[P], S0[P]);
      S3[P] = T::Xor(S3[P], S1[P]);
      S1[P] = T::Xor(S1[P], S2[P]);
      S0[P] = T::Xor(S0[P], S3[P]);
      S2[P] = T::Xor(S2[P], Shifted);
      S3[P] = T::template Rotl<45>(S3[P]);
      // Lemire's product of each 32-bit word with the range, in 64 bits.
      Products[P] = T::MulLow32(Result[P], R);
      Products[Regs + P] = T::MulLow32(T::template Shr<32>(Result[P]), R);
    }
    if (T::AnyLowWordBelow(Products, 2 * Regs, Threshold)) {
      T::StoreLowWords(G.Block, Result);
      T::StoreHighWords(G.Block + Lanes, Result);
      G.Next = 0;
      break;
    }
    int32_t* Block = Out + B * BlockWords;
    T::StoreHighWords(reinterpret_cast<uint32_t*>(Block), Products);
    T::StoreHighWords(reinterpret_cast<uint32_t*>(Block + Lanes), Products + Regs);
  }
  for (int P = 0; P < Regs; ++P) {
    T::Store(G.S0 + P * T::Lanes64, S0[P]);
    T::Store(G.S1 + P * T::Lanes64, S1[P]);
    T::Store(G.S2 + P * T::Lanes64, S2[P]);
    T::Store(G.S3 + P * T::Lanes64, S3[P]);
  }
  return B;
}

// Two lanes per register; x86-64 always has SSE2.
struct TSse2 {
  using V = __m128i;
  static constexpr int Lanes64 = 2;
  static V Load(const uint64_t* P) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P)); }
  static void Store(uint64_t* P, V X) { _mm_storeu_si128(reinterpret_cast<__m128i*>(P), X); }
  static V Broadcast(uint32_t X) { return _mm_set1_epi64x(X); }
  static V Add(V A, V B) { return _mm_add_epi64(A, B); }
  static V Xor(V A, V B) { return _mm_xor_si128(A, B); }
  template <int K> static V Shl(V X) { return _mm_slli_epi64(X, K); }
  template <int K> static V Shr(V X) { return _mm_srli_epi64(X, K); }
  template <int K> static V Rotl(V X) { return _mm_or_si128(Shl<K>(X), Shr<64 - K>(X)); }
  static V MulLow32(V A, V B) { return _mm_mul_epu32(A, B); }
  // Unsigned "low word below Threshold" as a signed compare of the low words;
  // the high words are compared against the lowest value, never below it.
  static bool AnyLowWordBelow(const V* X, int Count, uint32_t Threshold) {
    const __m128i Flip = _mm_set1_epi32(INT32_MIN);
    const __m128i Limit = _mm_set_epi32(INT32_MIN, static_cast<int32_t>(Threshold ^ 0x80000000u), INT32_MIN,
                                        static_cast<int32_t>(Threshold ^ 0x80000000u));
    __m128i Below = _mm_setzero_si128();
    for (int K = 0; K < Count; ++K) Below = _mm_or_si128(Below, _mm_cmplt_epi32(_mm_xor_si128(X[K], Flip), Limit));
    return _mm_movemask_epi8(Below) != 0;
  }
  // The low (high) 32-bit word of each 64-bit lane of X[0..4), in lane order.
  static void StoreLowWords(uint32_t* Out, const V* X) { StoreWords<_MM_SHUFFLE(2, 0, 2, 0)>(Out, X); }
  static void StoreHighWords(uint32_t* Out, const V* X) { StoreWords<_MM_SHUFFLE(3, 1, 3, 1)>(Out, X); }
  template <int Pick>
  static void StoreWords(uint32_t* Out, const V* X) {
    for (int P = 0; P < Lanes / Lanes64; P += 2)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 2 * P),
                       _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(X[P]), _mm_castsi128_ps(X[P + 1]), Pick)));
  }
};

size_t WholeBlocksSse2(TGenerator& G, int32_t* Out, size_t Blocks, uint32_t Range, uint32_t Threshold) {
  return WholeBlocksOf<TSse2>(G, Out, Blocks, Range, Threshold);
}

// Four lanes per register.
#define NIZ_AVX2 __attribute__((target("avx2")))
struct TAvx2 {
  using V = __m256i;
  static constexpr int Lanes64 = 4;
  NIZ_AVX2 static V Load(const uint64_t* P) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P)); }
  NIZ_AVX2 static void Store(uint64_t* P, V X) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(P), X); }
  NIZ_AVX2 static V Broadcast(uint32_t X) { return _mm256_set1_epi64x(X); }
  NIZ_AVX2 static V Add(V A, V B) { return _mm256_add_epi64(A, B); }
  NIZ_AVX2 static V Xor(V A, V B) { return _mm256_xor_si256(A, B); }
  template <int K> NIZ_AVX2 static V Shl(V X) { return _mm256_slli_epi64(X, K); }
  template <int K> NIZ_AVX2 static V Shr(V X) { return _mm256_srli_epi64(X, K); }
  template <int K> NIZ_AVX2 static V Rotl(V X) { return _mm256_or_si256(Shl<K>(X), Shr<64 - K>(X)); }
  NIZ_AVX2 static V MulLow32(V A, V B) { return _mm256_mul_epu32(A, B); }
  NIZ_AVX2 static bool AnyLowWordBelow(const V* X, int Count, uint32_t Threshold) {
    const __m256i Flip = _mm256_set1_epi32(INT32_MIN);
    const auto Low = static_cast<int32_t>(Threshold ^ 0x80000000u);
    const __m256i Limit = _mm256_set_epi32(INT32_MIN, Low, INT32_MIN, Low, INT32_MIN, Low, INT32_MIN, Low);
    __m256i Below = _mm256_setzero_si256();
    for (int K = 0; K < Count; ++K)
      Below = _mm256_or_si256(Below, _mm256_cmpgt_epi32(Limit, _mm256_xor_si256(X[K], Flip)));
    return _mm256_movemask_epi8(Below) != 0;
  }
  NIZ_AVX2 static void StoreLowWords(uint32_t* Out, const V* X) { StoreWords<_MM_SHUFFLE(2, 0, 2, 0)>(Out, X); }
  NIZ_AVX2 static void StoreHighWords(uint32_t* Out, const V* X) { StoreWords<_MM_SHUFFLE(3, 1, 3, 1)>(Out, X); }
  // Within each half the words of X[0] and X[1] are picked in the order
  // 0 1 4 5 | 2 3 6 7 (lanes); the middle 64-bit pieces then change places.
  template <int Pick>
  NIZ_AVX2 static void StoreWords(uint32_t* Out, const V* X) {
    const __m256i Picked =
        _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(X[0]), _mm256_castsi256_ps(X[1]), Pick));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm256_permute4x64_epi64(Picked, _MM_SHUFFLE(3, 1, 2, 0)));
  }
};

NIZ_AVX2 __attribute__((flatten)) size_t WholeBlocksAvx2(TGenerator& G, int32_t* Out, size_t Blocks, uint32_t Range,
                                                          uint32_t Threshold) {
  return WholeBlocksOf<TAvx2>(G, Out, Blocks, Range, Threshold);
}
#undef NIZ_AVX2

// All eight lanes in one register.
#define NIZ_AVX512 __attribute__((target("avx512f,avx512bw")))
struct TAvx512 {
  using V = __m512i;
  static constexpr int Lanes64 = 8;
  NIZ_AVX512 static V Load(const uint64_t* P) { return _mm512_loadu_si512(P); }
  NIZ_AVX512 static void Store(uint64_t* P, V X) { _mm512_storeu_si512(P, X); }
  NIZ_AVX512 static V Broadcast(uint32_t X) { return _mm512_set1_epi64(X); }
  NIZ_AVX512 static V Add(V A, V B) { return _mm512_add_epi64(A, B); }
  NIZ_AVX512 static V Xor(V A, V B) { return _mm512_xor_si512(A, B); }
  template <int K> NIZ_AVX512 static V Shl(V X) { return _mm512_slli_epi64(X, K); }
  template <int K> NIZ_AVX512 static V Shr(V X) { return _mm512_srli_epi64(X, K); }
  template <int K> NIZ_AVX512 static V Rotl(V X) { return _mm512_rol_epi64(X, K); }
  NIZ_AVX512 static V MulLow32(V A, V B) { return _mm512_mul_epu32(A, B); }
  NIZ_AVX512 static bool AnyLowWordBelow(const V* X, int Count, uint32_t Threshold) {
    const __m512i Limit = _mm512_set1_epi32(static_cast<int32_t>(Threshold));
    __mmask16 Below = 0;
    for (int K = 0; K < Count; ++K) Below |= _mm512_cmplt_epu32_mask(X[K], Limit);
    return (Below & 0x5555) != 0;  // the low word of each lane
  }
  NIZ_AVX512 static void StoreLowWords(uint32_t* Out, const V* X) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm512_cvtepi64_epi32(X[0]));
  }
  NIZ_AVX512 static void StoreHighWords(uint32_t* Out, const V* X) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm512_cvtepi64_epi32(_mm512_srli_epi64(X[0], 32)));
  }
};

NIZ_AVX512 __attribute__((flatten)) size_t WholeBlocksAvx512(TGenerator& G, int32_t* Out, size_t Blocks,
                                                              uint32_t Range, uint32_t Threshold) {
  return WholeBlocksOf<TAvx512>(G, Out, Blocks, Range, Threshold);
}
#undef NIZ_AVX512

size_t WholeBlocks(TGenerator& G, int32_t* Out, size_t Blocks, uint32_t Range, uint32_t Threshold) {
  switch (CurrentVectorPath()) {
    case TVectorPath::Avx512: return WholeBlocksAvx512(G, Out, Blocks, Range, Threshold);
    case TVectorPath::Avx2: return WholeBlocksAvx2(G, Out, Blocks, Range, Threshold);
    case TVectorPath::Sse2: break;
  }
  return WholeBlocksSse2(G, Out, Blocks, Range, Threshold);
}
#else
size_t WholeBlocks(TGenerator& G, int32_t* Out, size_t Blocks, uint32_t Range, uint32_t Threshold) {
  for (size_t B = 0; B < Blocks; ++B) {
    uint32_t Words[BlockWords];
    StepLanes(G, Words);
    uint32_t Rejected = 0;
    for (int K = 0; K < BlockWords; ++K) {
      const uint64_t Product = static_cast<uint64_t>(Words[K]) * Range;
      Out[B * BlockWords + K] = static_cast<int32_t>(Product >> 32);
      Rejected |= static_cast<uint32_t>(static_cast<uint32_t>(Product) < Threshold);
    }
    if (Rejected != 0) {
      std::memcpy(G.Block, Words, sizeof Words);
      G.Next = 0;
      return B;
    }
  }
  return Blocks;
}
#endif

void EnsureSeeded() {
  if (!Seeded) Randomize();
}

}  // namespace

void RandSeed(uint32_t Seed) {
  uint64_t State = Seed;
  for (int K = 0; K < Lanes; ++K) {
    Generator.S0[K] = SplitMix64(State);
    Generator.S1[K] = SplitMix64(State);
    Generator.S2[K] = SplitMix64(State);
    Generator.S3[K] = SplitMix64(State);
  }
  Generator.Next = BlockWords;
  Generator.Seed = Seed;
  Seeded = true;
}

void Randomize() {
  uint64_t Ticks = 0;
  // No high-resolution counter: milliseconds since an arbitrary start.
  if (!System::HighResolutionTicks(Ticks)) Ticks = System::MillisecondTicks();
  RandSeed(static_cast<uint32_t>(Ticks));
}

uint32_t LastSeed() { return Generator.Seed; }

int32_t Random(int32_t Range) {
  if (Range <= 0) return 0;
  EnsureSeeded();
  const uint32_t R = static_cast<uint32_t>(Range);
  return static_cast<int32_t>(Draw(Generator, R, RejectThreshold(R)));
}

void RandomFill(int32_t* Out, size_t Count, int32_t Range) {
  if (Count == 0) return;
  if (Range <= 0) {
    std::memset(Out, 0, Count * sizeof *Out);
    return;
  }
  EnsureSeeded();
  TGenerator& G = Generator;
  const uint32_t R = static_cast<uint32_t>(Range);
  const uint32_t Threshold = RejectThreshold(R);
  size_t I = 0;

  // Work on a local copy of the lanes so that the compiler keeps them in
  // registers across the hot loop.
  TGenerator L = G;
  for (;;) {
    // Words left over from a previous call or from a block with a rejection
    // are drawn one by one.
    while (L.Next < BlockWords && I < Count) Out[I++] = static_cast<int32_t>(Draw(L, R, Threshold));
    if (I == Count) break;

    // Whole blocks straight into the output, up to a block with a rejection.
    I += WholeBlocks(L, Out + I, (Count - I) / BlockWords, R, Threshold) * BlockWords;
    if (L.Next < BlockWords) continue;

    // The tail, shorter than a block.
    while (I < Count) Out[I++] = static_cast<int32_t>(Draw(L, R, Threshold));
    break;
  }
  G = L;
}
