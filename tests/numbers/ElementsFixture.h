// Puts chosen values into the program's array, and takes a picture of it, so
// that the operations can be tried on fixtures instead of drawn numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "numbers/Numbers.h"

// Replaces Elements and ElementCount together, as CreateElements would.
inline void SetElements(const std::vector<int32_t>& Values) {
  TDynArray<int32_t> New = TDynArray<int32_t>::Uninitialized(static_cast<int64_t>(Values.size()));
  std::copy(Values.begin(), Values.end(), New.begin());
  Elements.Swap(New);
  ElementCount = static_cast<int32_t>(Values.size());
}

inline std::vector<int32_t> ElementValues() { return std::vector<int32_t>(Elements.begin(), Elements.end()); }

// What a refused call must leave alone: the count, the storage itself, and every value.
struct TArrayState {
  int32_t Count;
  const int32_t* Storage;
  std::vector<int32_t> Values;

  static TArrayState Now() { return {ElementCount, Elements.Data(), ElementValues()}; }
  bool operator==(const TArrayState&) const = default;
};
