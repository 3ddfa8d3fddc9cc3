// The generator is eight independent xoshiro256** lanes, stepped together so that
// the compiler can keep them in vector registers. One step of all lanes gives a
// block of sixteen 32-bit words (the low halves of lanes 0..7, then the high
// halves); the words of successive blocks, in that order, form the one stream
// that both Random and RandomFill read. A draw over 0..Range-1 takes words from
// the stream until Lemire's multiply-and-reject test accepts one, which makes
// every value exactly equally likely.
#include "platform/rtl/Random.h"

#include <time.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
#if defined(__SSE2__)
// The same steps on two lanes per register; x86-64 always has SSE2.
inline __m128i Rotl(__m128i X, int K) {
  return _mm_or_si128(_mm_slli_epi64(X, K), _mm_srli_epi64(X, 64 - K));
}
// The second 32-bit word of each 64-bit half of A, then of B.
inline __m128i HighWords(__m128i A, __m128i B) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(A), _mm_castsi128_ps(B), _MM_SHUFFLE(3, 1, 3, 1)));
}
inline __m128i LowWords(__m128i A, __m128i B) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(A), _mm_castsi128_ps(B), _MM_SHUFFLE(2, 0, 2, 0)));
}

size_t WholeBlocks(TGenerator& G, int32_t* Out, size_t Blocks, uint32_t Range, uint32_t Threshold) {
  constexpr int Pairs = Lanes / 2;
  __m128i S0[Pairs], S1[Pairs], S2[Pairs], S3[Pairs];
  for (int P = 0; P < Pairs; ++P) {
    S0[P] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(G.S0 + 2 * P));
    S1[P] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(G.S1 + 2 * P));
    S2[P] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(G.S2 + 2 * P));
    S3[P] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(G.S3 + 2 * P));
  }
  const __m128i R = _mm_set1_epi64x(Range);
  // Unsigned "low word below Threshold" as a signed compare of the low words;
  // the high words are compared against the lowest value, never below it.
  const __m128i Flip = _mm_set1_epi32(INT32_MIN);
  const __m128i Limit = _mm_set_epi32(INT32_MIN, static_cast<int32_t>(Threshold ^ 0x80000000u), INT32_MIN,
                                      static_cast<int32_t>(Threshold ^ 0x80000000u));
  size_t B = 0;
  for (; B < Blocks; ++B) {
    __m128i Result[Pairs], Low[Pairs], High[Pairs];
    __m128i Rejected = _mm_setzero_si128();
    for (int P = 0; P < Pairs; ++P) {
      const __m128i Times5 = _mm_add_epi64(S1[P], _mm_slli_epi64(S1[P], 2));
      const __m128i Rotated = Rotl(Times5, 7);
      Result[P] = _mm_add_epi64(Rotated, _mm_slli_epi64(Rotated, 3));
      const __m128i T = _mm_slli_epi64(S1[P], 17);
      S2[P] = _mm_xor_si128(S2[P], S0[P]);
      S3[P] = _mm_xor_si128(S3[P], S1[P]);
      S1[P] = _mm_xor_si128(S1[P], S2[P]);
      S0[P] = _mm_xor_si128(S0[P], S3[P]);
      S2[P] = _mm_xor_si128(S2[P], T);
      S3[P] = Rotl(S3[P], 45);
      Low[P] = _mm_mul_epu32(Result[P], R);
      High[P] = _mm_mul_epu32(_mm_srli_epi64(Result[P], 32), R);
      Rejected = _mm_or_si128(Rejected, _mm_cmplt_epi32(_mm_xor_si128(Low[P], Flip), Limit));
      Rejected = _mm_or_si128(Rejected, _mm_cmplt_epi32(_mm_xor_si128(High[P], Flip), Limit));
    }
    if (_mm_movemask_epi8(Rejected) != 0) {
      for (int P = 0; P < Pairs; P += 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(G.Block + 2 * P), LowWords(Result[P], Result[P + 1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(G.Block + Lanes + 2 * P), HighWords(Result[P], Result[P + 1]));
      }
      G.Next = 0;
      break;
    }
    int32_t* Block = Out + B * BlockWords;
    for (int P = 0; P < Pairs; P += 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Block + 2 * P), HighWords(Low[P], Low[P + 1]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Block + Lanes + 2 * P), HighWords(High[P], High[P + 1]));
    }
  }
  for (int P = 0; P < Pairs; ++P) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(G.S0 + 2 * P), S0[P]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(G.S1 + 2 * P), S1[P]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(G.S2 + 2 * P), S2[P]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(G.S3 + 2 * P), S3[P]);
  }
  return B;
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
  timespec Now{};
  uint64_t Ticks;
  if (clock_gettime(CLOCK_MONOTONIC, &Now) == 0) {
    Ticks = static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
  } else {
    // No high-resolution counter: milliseconds since an arbitrary start.
    clock_gettime(CLOCK_REALTIME, &Now);
    Ticks = static_cast<uint64_t>(Now.tv_sec) * 1000u + static_cast<uint64_t>(Now.tv_nsec) / 1000000u;
  }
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
