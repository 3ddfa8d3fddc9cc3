/*
 * Straightforward versions of the sum, the random fill and the list text, each a single pass over
 * the elements with the standard library's own means and no shared state.
 */
#include "bench/Baselines.h"

#include <algorithm>
#include <random>

int64_t PlainSum64(const int32_t* Values, size_t Count) {
  int64_t Sum = 0;
  for (size_t I = 0; I < Count; ++I) Sum += Values[I];
  return Sum;
}

std::vector<int32_t> Mt19937Fill(size_t Count, uint32_t Seed) {
  std::mt19937 Generator(Seed);
  std::uniform_int_distribution<int> Distribution(0, 99);
  // The vector starts as zeros and is then overwritten, so each element is written twice.
  std::vector<int32_t> Out(Count);
  std::generate(Out.begin(), Out.end(), [&] { return Distribution(Generator); });
  return Out;
}

std::string ToStringListText(const int32_t* Values, size_t Count) {
  std::string Out;
  for (size_t I = 0; I < Count; ++I) Out += "  " + std::to_string(Values[I]);
  return Out;
}
