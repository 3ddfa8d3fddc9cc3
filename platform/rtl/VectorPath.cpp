/*
 * Picks a vector path by probing the processor once and caching the answer, which an accepted
 * override in Chosen then outranks.
 */
#include "platform/rtl/VectorPath.h"

namespace {

TVectorPath Detect() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // Tested widest first, since a processor with AVX-512 also reports AVX2.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return TVectorPath::Avx512;
  if (__builtin_cpu_supports("avx2")) return TVectorPath::Avx2;
#endif
  return TVectorPath::Sse2;
}

// Constant-initialized, so that code run before main sees "not chosen".
int Chosen = -1;

}  // namespace

TVectorPath WidestVectorPath() noexcept {
  static const TVectorPath Widest = Detect();
  return Widest;
}

TVectorPath CurrentVectorPath() noexcept {
  return Chosen < 0 ? WidestVectorPath() : static_cast<TVectorPath>(Chosen);
}

bool UseVectorPath(TVectorPath Path) noexcept {
  // Relies on the enumerators being declared from narrowest to widest: with Avx2 (1) as the
  // widest, Avx512 (2) is refused.
  if (static_cast<int>(Path) > static_cast<int>(WidestVectorPath())) return false;
  Chosen = static_cast<int>(Path);
  return true;
}

const char* VectorPathName(TVectorPath Path) noexcept {
  switch (Path) {
    case TVectorPath::Sse2: return "SSE2";
    case TVectorPath::Avx2: return "AVX2";
    case TVectorPath::Avx512: return "AVX-512";
  }
  return "?";
}
