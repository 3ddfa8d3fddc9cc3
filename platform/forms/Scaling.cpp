// Scaling of designed pixels to the screen's: the one rounding every backend uses.
#include <algorithm>
#include <climits>

#include "platform/forms/Backend.h"

int forms::MulDivRound(int Value, int Num, int Den) noexcept {
  const long long P = static_cast<long long>(Value) * Num;
  const long long Q = P >= 0 ? (P + Den / 2) / Den : -((-P + Den / 2) / Den);
  return static_cast<int>(std::clamp<long long>(Q, INT_MIN, INT_MAX));
}
