// The breaker between the keys and the registry that may keep them waiting.
#include "platform/a11y/KeyBreaker.h"

#include <algorithm>

namespace Accessibility {

bool TKeyBreaker::Tell(TTime Now) {
  if (IsOpen && HasAnswered && Now - OpenedAt >= HoldFor) IsOpen = false;
  return !IsOpen;
}

bool TKeyBreaker::Told(TTime Start, TTime End) {
  if (End - Start < Slow) {
    NextHold = {};
    return false;
  }
  IsOpen = true;
  HasAnswered = false;
  OpenedAt = End;
  HoldFor = NextHold;
  NextHold = std::clamp<TClock::duration>(2 * NextHold, std::chrono::seconds(1), LongestHold);
  return true;
}

void TKeyBreaker::Answered() { HasAnswered = true; }

}  // namespace Accessibility
