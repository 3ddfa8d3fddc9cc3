// The vector paths a test can force on this processor, and the widest put back
// after it.
#pragma once

#include <vector>

#include "platform/rtl/VectorPath.h"

// Those this processor runs, from SSE2 up to the widest.
inline std::vector<TVectorPath> RunnablePaths() {
  std::vector<TVectorPath> Paths;
  for (TVectorPath P : {TVectorPath::Sse2, TVectorPath::Avx2, TVectorPath::Avx512})
    if (static_cast<int>(P) <= static_cast<int>(WidestVectorPath())) Paths.push_back(P);
  return Paths;
}

// Puts the widest path back when a test that forced another ends.
struct TWidestPathAfter {
  ~TWidestPathAfter() { UseVectorPath(WidestVectorPath()); }
};
