// When keys wait for the registry and when they go straight to the window.
#include "platform/a11y/KeyBreaker.h"

#include <gtest/gtest.h>

#include <vector>

namespace Accessibility {
namespace {

using namespace std::chrono_literals;
using TTime = TKeyBreaker::TTime;

TTime At(std::chrono::milliseconds Ms) { return TTime{} + 1h + Ms; }

// A key told at Ms that its listeners kept for Took: whether it opened the breaker.
bool Key(TKeyBreaker& B, std::chrono::milliseconds Ms, std::chrono::milliseconds Took) {
  EXPECT_TRUE(B.Tell(At(Ms))) << Ms.count();
  return B.Told(At(Ms), At(Ms + Took));
}

TEST(KeyBreaker, KeysAnsweredInTimeAreAlwaysTold) {
  TKeyBreaker B;
  for (auto Took : {0ms, 5ms, 120ms, 399ms}) EXPECT_FALSE(Key(B, 1000ms, Took)) << Took.count();
  EXPECT_FALSE(B.Open());
  EXPECT_TRUE(B.Tell(At(2000ms)));
}

TEST(KeyBreaker, AKeyKeptWaitingSendsKeysStraightOnUntilTheRegistryAnswers) {
  TKeyBreaker B;
  EXPECT_TRUE(Key(B, 0ms, 400ms));
  EXPECT_TRUE(B.Open());
  // However long the registry stays silent, keys do not wait for it.
  for (auto Ms : {400ms, 401ms, 5000ms, 3600000ms}) EXPECT_FALSE(B.Tell(At(Ms))) << Ms.count();
  B.Answered();
  // The first time, its answer alone closes the breaker.
  EXPECT_TRUE(B.Tell(At(3600001ms)));
  EXPECT_FALSE(B.Open());
  EXPECT_FALSE(Key(B, 3600002ms, 3ms));
}

TEST(KeyBreaker, ARegistryThatAnswersPingsButNotKeysIsTriedLessAndLessOften) {
  TKeyBreaker B;
  // Each opening follows one key kept waiting after the last; the answer comes
  // at once, and the keys go straight on for the hold after the opening.
  const std::vector<std::chrono::seconds> Holds = {0s, 1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s};
  std::chrono::milliseconds Now = 0ms;
  for (auto Hold : Holds) {
    ASSERT_TRUE(Key(B, Now, 500ms));
    Now += 500ms;
    EXPECT_EQ(B.Hold(), Hold);
    B.Answered();
    if (Hold > 0s) {
      EXPECT_FALSE(B.Tell(At(Now + Hold - 1ms))) << Hold.count();
    }
    Now += Hold;
    EXPECT_TRUE(B.Tell(At(Now))) << Hold.count();
  }
}

TEST(KeyBreaker, AHoldEndsOnlyWithAnAnswerAndAKeyAnsweredInTimeForgetsTheHolds) {
  TKeyBreaker B;
  ASSERT_TRUE(Key(B, 0ms, 500ms));
  B.Answered();
  ASSERT_TRUE(Key(B, 600ms, 500ms));
  ASSERT_EQ(B.Hold(), 1s);
  // The hold past without an answer: still open.
  EXPECT_FALSE(B.Tell(At(30000ms)));
  B.Answered();
  EXPECT_FALSE(Key(B, 30001ms, 10ms));
  // Kept waiting again after a key answered in time: the answer alone closes it.
  ASSERT_TRUE(Key(B, 31000ms, 450ms));
  EXPECT_EQ(B.Hold(), 0s);
  EXPECT_FALSE(B.Tell(At(31500ms)));
  B.Answered();
  EXPECT_TRUE(B.Tell(At(31500ms)));
}

}  // namespace
}  // namespace Accessibility
