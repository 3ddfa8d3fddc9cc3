// The fast exchange sort against the literal two-loop form: the same array at
// the end and the same exchanges, (i, j) for (i, j), in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numbers/ExchangeSort.h"
#include "numbers/Numbers.h"
#include "tests/numbers/ElementsFixture.h"

namespace {

constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();

using TValues = std::vector<int32_t>;
using TExchanges = std::vector<std::pair<size_t, size_t>>;

// The algorithm as written down, recording every exchange.
TExchanges LiteralExchangeSort(TValues& A) {
  TExchanges Exchanges;
  const size_t N = A.size();
  for (size_t I = 0; I + 1 < N; ++I)
    for (size_t J = I + 1; J < N; ++J)
      if (A[J] > A[I]) {
        std::swap(A[I], A[J]);
        Exchanges.emplace_back(I, J);
      }
  return Exchanges;
}

std::string FirstDifference(const TValues& Got, const TValues& Expected) {
  const auto [G, E] = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end());
  if (G == Got.end() && E == Expected.end()) return "";
  return "first difference at position " + std::to_string(G - Got.begin()) + " of " +
         std::to_string(Got.size()) + " (expected " + std::to_string(Expected.size()) + ")";
}

// Checks the exchanges of a sort, as they happen, against the literal form's.
class TExchangeChecker {
 public:
  explicit TExchangeChecker(const TExchanges& Expected) : Expected_(Expected) {}
  void operator()(size_t I, size_t J) {
    if (FirstWrong_ == npos && (Seen_ >= Expected_.size() || Expected_[Seen_] != std::make_pair(I, J)))
      FirstWrong_ = Seen_;
    ++Seen_;
  }
  // Empty when the exchanges were exactly the expected ones.
  std::string Difference() const {
    if (FirstWrong_ == npos && Seen_ == Expected_.size()) return "";
    return "exchanges differ from number " + std::to_string(FirstWrong_ == npos ? Seen_ : FirstWrong_) +
           " on; " + std::to_string(Seen_) + " made, " + std::to_string(Expected_.size()) + " expected";
  }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);
  const TExchanges& Expected_;
  size_t Seen_ = 0;
  size_t FirstWrong_ = npos;
};

// Sorts Input in every way the program can and compares each with the literal form.
void ExpectSameAsLiteral(const TValues& Input) {
  TValues Expected = Input;
  const TExchanges ExpectedExchanges = LiteralExchangeSort(Expected);

  TValues Fast = Input;
  TExchangeChecker FastExchanges(ExpectedExchanges);
  ExchangeSortDescending(Fast.data(), Fast.size(), FastExchanges);
  EXPECT_EQ(FirstDifference(Fast, Expected), "") << "array, with block bounds";
  EXPECT_EQ(FastExchanges.Difference(), "") << "with block bounds";

  // The path taken when the bounds' storage cannot be had.
  TValues Fallback = Input;
  TExchangeChecker FallbackExchanges(ExpectedExchanges);
  ExchangeSortDetail::SortWithoutBounds(Fallback.data(), Fallback.size(), FallbackExchanges);
  EXPECT_EQ(FirstDifference(Fallback, Expected), "") << "array, without bounds";
  EXPECT_EQ(FallbackExchanges.Difference(), "") << "without bounds";

  // And the program's own entry, on Elements.
  SetElements(Input);
  SortDescending();
  EXPECT_EQ(ElementCount, static_cast<int32_t>(Input.size()));
  EXPECT_EQ(FirstDifference(ElementValues(), Expected), "") << "SortDescending";
}

struct TPattern {
  const char* Name;
  std::function<TValues(size_t N, std::mt19937& Random)> Make;
};

TValues Generate(size_t N, const std::function<int32_t(size_t)>& At) {
  TValues V(N);
  for (size_t I = 0; I < N; ++I) V[I] = At(I);
  return V;
}

const std::vector<TPattern> Patterns = {
    {"random 0..99",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return static_cast<int32_t>(R() % 100); });
     }},
    {"random 32-bit",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return static_cast<int32_t>(R()); });
     }},
    {"random 0..1", [](size_t N, std::mt19937& R) { return Generate(N, [&](size_t) { return static_cast<int32_t>(R() % 2); }); }},
    {"all equal", [](size_t N, std::mt19937&) { return TValues(N, 42); }},
    {"all the largest", [](size_t N, std::mt19937&) { return TValues(N, Max32); }},
    {"all the smallest", [](size_t N, std::mt19937&) { return TValues(N, Min32); }},
    {"ascending", [](size_t N, std::mt19937&) { return Generate(N, [](size_t I) { return static_cast<int32_t>(I); }); }},
    {"descending",
     [](size_t N, std::mt19937&) { return Generate(N, [N](size_t I) { return static_cast<int32_t>(N - I); }); }},
    {"all distinct, shuffled",
     [](size_t N, std::mt19937& R) {
       TValues V(N);
       std::iota(V.begin(), V.end(), -static_cast<int32_t>(N / 2));
       std::shuffle(V.begin(), V.end(), R);
       return V;
     }},
    {"extremes of the 32-bit range",
     [](size_t N, std::mt19937& R) {
       const int32_t Extremes[] = {Min32, Min32 + 1, -1, 0, 1, Max32 - 1, Max32};
       return Generate(N, [&](size_t) { return Extremes[R() % 7]; });
     }},
    {"smallest to largest",
     [](size_t N, std::mt19937&) {
       return Generate(N, [N](size_t I) {
         return static_cast<int32_t>(Min32 + static_cast<int64_t>(I) * (int64_t{Max32} - Min32) /
                                                 static_cast<int64_t>(std::max<size_t>(N - 1, 1)));
       });
     }},
    {"largest at the end", [](size_t N, std::mt19937&) { return Generate(N, [N](size_t I) { return I + 1 == N ? 99 : 0; }); }},
    {"largest at the start", [](size_t N, std::mt19937&) { return Generate(N, [](size_t I) { return I == 0 ? 99 : 0; }); }},
    {"a peak at each 16th",
     [](size_t N, std::mt19937&) {
       return Generate(N, [](size_t I) { return static_cast<int32_t>(I % 16 == 15 ? I : 0); });
     }},
    {"a peak at each 17th",
     [](size_t N, std::mt19937&) {
       return Generate(N, [](size_t I) { return static_cast<int32_t>(I % 17 == 0 ? I : 0); });
     }},
    {"saw teeth of 16", [](size_t N, std::mt19937&) { return Generate(N, [](size_t I) { return static_cast<int32_t>(I % 16); }); }},
    {"organ pipe",
     [](size_t N, std::mt19937&) {
       return Generate(N, [N](size_t I) { return static_cast<int32_t>(std::min(I, N - 1 - I)); });
     }},
};

// Around the block (16) and bound-group (16 blocks) sizes, and the vector widths.
const std::vector<size_t> Lengths = {0,   1,   2,   3,   4,   5,   7,   8,   9,   15,  16,  17,  31,
                                     32,  33,  47,  48,  49,  63,  64,  65,  127, 128, 129, 255, 256,
                                     257, 271, 272, 273, 511, 512, 513};

TEST(SortDescending, MakesTheSameExchangesAsTheLiteralFormOnEveryPattern) {
  std::mt19937 Random(20240601);
  for (const TPattern& Pattern : Patterns) {
    for (const size_t N : Lengths) {
      SCOPED_TRACE(std::string(Pattern.Name) + ", " + std::to_string(N) + " elements");
      ExpectSameAsLiteral(Pattern.Make(N, Random));
    }
  }
}

// A longer array spanning sixteen bound groups and one element more, where
// whole groups are skipped.
TEST(SortDescending, MakesTheSameExchangesAsTheLiteralFormOnALongArray) {
  std::mt19937 Random(77);
  constexpr size_t N = 16 * 256 + 1;
  for (const char* Name :
       {"random 0..99", "extremes of the 32-bit range", "largest at the end", "a peak at each 17th"}) {
    const TPattern& Pattern =
        *std::find_if(Patterns.begin(), Patterns.end(), [&](const TPattern& P) { return std::string(P.Name) == Name; });
    SCOPED_TRACE(Name);
    ExpectSameAsLiteral(Pattern.Make(N, Random));
  }
}

// Random lengths and value spreads, so that ties, runs and block boundaries
// fall everywhere.
TEST(SortDescending, MakesTheSameExchangesAsTheLiteralFormOnRandomArrays) {
  std::mt19937 Random(12345);
  for (int Trial = 0; Trial < 300; ++Trial) {
    const size_t N = Random() % 200;
    const uint32_t Spread = 1u + Random() % 1000;
    TValues V(N);
    for (int32_t& X : V) X = static_cast<int32_t>(Random() % Spread) - static_cast<int32_t>(Spread / 2);
    SCOPED_TRACE("trial " + std::to_string(Trial) + ", " + std::to_string(N) + " elements");
    ExpectSameAsLiteral(V);
  }
}

TEST(SortDescending, LeavesASortedArrayAsItIs) {
  SetElements({99, 99, 50, 3, 3, 0});
  const TArrayState Before = TArrayState::Now();
  SortDescending();
  EXPECT_TRUE(TArrayState::Now() == Before);
}

}  // namespace
