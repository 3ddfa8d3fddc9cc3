// When a key waits for the screen reader and when it goes straight to the
// window: a breaker over how long the desktop's registry takes to answer keys.
#pragma once

#include <chrono>

namespace Accessibility {

// Each key is told to the screen reader (through the registry) before the
// window sees it, and the bus bridge waits up to half a second for the answer.
// A registry that keeps it waiting would cost that on every press and release,
// the window answering nothing meanwhile. Once one key has waited too long the
// breaker opens: keys go straight to the window until the registry has
// answered a ping (asked without waiting) and a hold has passed. The hold
// grows while each key told after a reopening waits too long again (a registry
// that answers pings but not keys), and starts afresh once one is answered in
// time.
class TKeyBreaker {
 public:
  using TClock = std::chrono::steady_clock;
  using TTime = TClock::time_point;

  // A key told to its listeners that took this long was not answered.
  static constexpr std::chrono::milliseconds Slow{400};
  static constexpr std::chrono::seconds LongestHold{60};

  // Whether a key that comes now is told to the listeners, or goes straight to
  // the window. Closes the breaker when the registry has answered and the hold
  // has passed.
  bool Tell(TTime Now);
  // A key was told from Start to End. True when that opened the breaker: the
  // registry is then to be pinged, and Answered called on its answer.
  bool Told(TTime Start, TTime End);
  // The registry answered the ping sent since the breaker last opened.
  void Answered();

  bool Open() const { return IsOpen; }
  TClock::duration Hold() const { return HoldFor; }

 private:
  bool IsOpen = false;
  bool HasAnswered = false;
  TTime OpenedAt{};
  TClock::duration HoldFor{};
  TClock::duration NextHold{};  // zero: only the registry's answer is waited for
};

}  // namespace Accessibility
