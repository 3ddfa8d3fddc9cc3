// Compiled with -O2 on purpose (see CMakeLists.txt): the baseline is the literal
// two-loop sort as an ordinary optimising build would give it.
#include "bench/Baselines.h"

#include <utility>

void LiteralExchangeSort(int32_t* Values, size_t Count) {
  if (Count < 2) return;
  for (size_t I = 0; I + 1 < Count; ++I)
    for (size_t J = I + 1; J < Count; ++J)
      if (Values[J] > Values[I]) std::swap(Values[I], Values[J]);
}
