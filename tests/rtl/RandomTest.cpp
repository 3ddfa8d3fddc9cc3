#include "platform/rtl/Random.h"
#include "platform/rtl/VectorPath.h"
#include "tests/rtl/VectorPaths.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <time.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#if defined(_WIN32)
#include "platform/rtl/System.h"
#endif

namespace {

uint32_t MonotonicLow32() {
#if defined(_WIN32)
  // The performance counter, read through the one file that speaks to Windows.
  uint64_t Ticks = 0;
  EXPECT_TRUE(System::HighResolutionTicks(Ticks));
  return static_cast<uint32_t>(Ticks);
#else
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<uint32_t>(static_cast<uint64_t>(Now.tv_sec) * 1000000000u +
                               static_cast<uint64_t>(Now.tv_nsec));
#endif
}

std::vector<int32_t> Fill(size_t Count, int32_t Range) {
  std::vector<int32_t> Values(Count);
  RandomFill(Values.data(), Count, Range);
  return Values;
}

std::vector<int32_t> Draws(size_t Count, int32_t Range) {
  std::vector<int32_t> Values(Count);
  for (int32_t& V : Values) V = Random(Range);
  return Values;
}

// Chi-square statistic of the counts of Values over 0..Bins-1.
double ChiSquare(const std::vector<int32_t>& Values, int Bins) {
  std::vector<double> Counts(Bins, 0);
  for (int32_t V : Values) Counts[V] += 1;
  const double Expected = static_cast<double>(Values.size()) / Bins;
  double Sum = 0;
  for (double C : Counts) Sum += (C - Expected) * (C - Expected) / Expected;
  return Sum;
}

// For 99 degrees of freedom, P(chi-square > 220) is about 3.5e-11, so a correct
// generator fails this less than once in a billion runs.
constexpr double ChiSquare99Limit = 220;
// For 2 degrees of freedom, P(chi-square > 50) = exp(-25), about 1.4e-11.
constexpr double ChiSquare2Limit = 50;

TEST(Randomize, SeedsFromTheLow32BitsOfTheMonotonicClock) {
  const uint32_t Before = MonotonicLow32();
  Randomize();
  const uint32_t Seed = LastSeed();
  const uint32_t After = MonotonicLow32();
  // Modular arithmetic, since the low 32 bits wrap every 4.3 seconds.
  EXPECT_LE(Seed - Before, After - Before);
}

TEST(Randomize, TwoCallsInARowGiveDifferentSequences) {
  Randomize();
  const uint32_t FirstSeed = LastSeed();
  const std::vector<int32_t> First = Fill(1000, 100);
  Randomize();
  EXPECT_NE(LastSeed(), FirstSeed);
  EXPECT_NE(Fill(1000, 100), First);
}

TEST(RandSeed, SameSeedGivesSameSequenceOtherSeedAnother) {
  RandSeed(7);
  const std::vector<int32_t> First = Fill(5000, 100);
  RandSeed(7);
  EXPECT_EQ(Fill(5000, 100), First);
  EXPECT_EQ(LastSeed(), 7u);
  RandSeed(8);
  EXPECT_NE(Fill(5000, 100), First);
}

TEST(VectorPath, TheWidestIsInUseAndOnlyRunnablePathsCanBeChosen) {
  TWidestPathAfter Restore;
  EXPECT_EQ(CurrentVectorPath(), WidestVectorPath());
  for (TVectorPath P : {TVectorPath::Sse2, TVectorPath::Avx2, TVectorPath::Avx512}) {
    const bool Runnable = static_cast<int>(P) <= static_cast<int>(WidestVectorPath());
    EXPECT_EQ(UseVectorPath(P), Runnable) << VectorPathName(P);
    if (Runnable) {
      EXPECT_EQ(CurrentVectorPath(), P) << VectorPathName(P);
    }
  }
  std::printf("vector paths runnable here: up to %s\n", VectorPathName(WidestVectorPath()));
}

// RandomFill takes whole blocks at a time, on every vector path; it must still
// give exactly the values that single draws give (one lane at a time, without
// vectors), whatever the split, and with rejections frequent (a range just
// above 2^30 rejects a quarter of all words).
TEST(RandomFill, GivesTheSameStreamAsSingleDrawsOnEveryVectorPath) {
  TWidestPathAfter Restore;
  const std::vector<int32_t> Ranges = {1, 2, 3, 100, 1 << 20, (1 << 30) + 1, INT32_MAX};
  const std::vector<std::vector<size_t>> Splits = {
      {0}, {1}, {15}, {16}, {17}, {1000}, {100003}, {5, 37, 1, 16, 1000, 3}, {16, 16, 31, 2, 4096}};
  for (TVectorPath Path : RunnablePaths()) {
    ASSERT_TRUE(UseVectorPath(Path));
    for (int32_t Range : Ranges) {
      for (const std::vector<size_t>& Split : Splits) {
        SCOPED_TRACE(std::string(VectorPathName(Path)) + ", range " + std::to_string(Range) + ", first part " +
                     std::to_string(Split[0]));
        size_t Total = 0;
        for (size_t Part : Split) Total += Part;
        RandSeed(0xC0FFEE);
        const std::vector<int32_t> Single = Draws(Total + 20, Range);
        RandSeed(0xC0FFEE);
        std::vector<int32_t> Filled;
        for (size_t Part : Split) {
          const std::vector<int32_t> Piece = Fill(Part, Range);
          Filled.insert(Filled.end(), Piece.begin(), Piece.end());
        }
        // A single draw after the fills continues the same stream.
        for (int K = 0; K < 20; ++K) Filled.push_back(Random(Range));
        ASSERT_EQ(Filled, Single);
      }
    }
  }
}

// A long fill, where most blocks go straight to the output, is the same on
// every path.
TEST(RandomFill, IsTheSameOnEveryVectorPath) {
  TWidestPathAfter Restore;
  std::vector<int32_t> First;
  for (TVectorPath Path : RunnablePaths()) {
    ASSERT_TRUE(UseVectorPath(Path));
    for (int32_t Range : {100, (1 << 30) + 1}) {
      RandSeed(0xBADC0DE + static_cast<uint32_t>(Range));
      std::vector<int32_t> Filled = Fill(3000017, Range);
      Filled.push_back(Random(Range));
      if (Path == TVectorPath::Sse2) {
        First.insert(First.end(), Filled.begin(), Filled.end());
        continue;
      }
      const size_t At = Range == 100 ? 0 : 3000018;
      EXPECT_TRUE(std::equal(Filled.begin(), Filled.end(), First.begin() + static_cast<std::ptrdiff_t>(At)))
          << VectorPathName(Path) << ", range " << Range;
    }
  }
}

TEST(RandomFill, EveryValueLiesInRange) {
  for (int32_t Range : {1, 7, 100, (1 << 30) + 1}) {
    Randomize();
    for (int32_t V : Fill(1000003, Range)) {
      ASSERT_GE(V, 0);
      ASSERT_LT(V, Range);
    }
    for (int32_t V : Draws(10000, Range)) {
      ASSERT_GE(V, 0);
      ASSERT_LT(V, Range);
    }
  }
}

TEST(RandomFill, IsUniformOverZeroTo99) {
  Randomize();
  const std::vector<int32_t> Filled = Fill(1000000, 100);
  EXPECT_LT(ChiSquare(Filled, 100), ChiSquare99Limit);
  Randomize();
  EXPECT_LT(ChiSquare(Draws(1000000, 100), 100), ChiSquare99Limit);
}

// Equal values at a fixed distance should occur one time in a hundred; lanes
// that repeat one another, or overlap, would push some distance far off.
TEST(RandomFill, ValuesAtFixedDistancesAreIndependent) {
  Randomize();
  const std::vector<int32_t> V = Fill(1000000, 100);
  for (size_t Distance = 1; Distance <= 64; ++Distance) {
    double Equal = 0;
    for (size_t I = 0; I + Distance < V.size(); ++I) Equal += V[I] == V[I + Distance];
    const double Pairs = static_cast<double>(V.size() - Distance);
    const double Sigma = std::sqrt(Pairs * 0.01 * 0.99);
    EXPECT_LT(std::fabs(Equal - Pairs * 0.01), 7 * Sigma) << "distance " << Distance;
  }
}

// A range of 3 * 2^29 fits 2^32 about 2.67 times, which shows both common
// biases: a plain remainder favours values below 2^30 (three words map to each
// instead of two), and a multiply without rejection gives values congruent to
// 0 and 1 mod 3 three words each but those congruent to 2 only two.
TEST(RandomFill, HasNoBiasWhereTheRangeDoesNotDivide2To32) {
  const int32_t Range = 3 << 29;
  Randomize();
  const std::vector<int32_t> V = Fill(300000, Range);
  double Below = 0;
  std::vector<int32_t> Residues;
  Residues.reserve(V.size());
  for (int32_t X : V) {
    Below += X < (1 << 30);
    Residues.push_back(X % 3);
  }
  const double N = static_cast<double>(V.size());
  const double Sigma = std::sqrt(N * (2.0 / 3) * (1.0 / 3));
  EXPECT_LT(std::fabs(Below - N * 2 / 3), 7 * Sigma);
  EXPECT_LT(ChiSquare(Residues, 3), ChiSquare2Limit);
}

TEST(Random, RangeOfOneIsAlwaysZero) {
  Randomize();
  for (int32_t V : Draws(1000, 1)) ASSERT_EQ(V, 0);
}

}  // namespace
