// Every way the program can sort, against the literal two-loop exchange sort:
// the same values in the same order at the end. Each path on its own, too, so
// that one that the dispatch seldom takes is still checked on every pattern.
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

#include "numbers/DescendingSort.h"
#include "numbers/Numbers.h"
#include "tests/numbers/ElementsFixture.h"

namespace {

constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();

using TValues = std::vector<int32_t>;

// The algorithm as written down: exchange when the later element is greater.
void LiteralExchangeSort(TValues& A) {
  const size_t N = A.size();
  for (size_t I = 0; I + 1 < N; ++I)
    for (size_t J = I + 1; J < N; ++J)
      if (A[J] > A[I]) std::swap(A[I], A[J]);
}

std::string FirstDifference(const TValues& Got, const TValues& Expected) {
  const auto [G, E] = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end());
  if (G == Got.end() && E == Expected.end()) return "";
  return "first difference at position " + std::to_string(G - Got.begin()) + " of " +
         std::to_string(Got.size()) + " (expected " + std::to_string(Expected.size()) + ")";
}

// Sorts Input by the program's entry and by each path that accepts it, and
// compares each with Expected; a path that refuses must leave the array alone.
void ExpectSorted(const TValues& Input, const TValues& Expected) {
  using namespace DescendingSortDetail;
  TValues Dispatched = Input;
  SortValuesDescending(Dispatched.data(), Dispatched.size());
  EXPECT_EQ(FirstDifference(Dispatched, Expected), "") << "SortValuesDescending";

  const bool Small = std::all_of(Input.begin(), Input.end(), [](int32_t V) { return V >= 0 && V <= 99; });
  for (const bool Streaming : {false, true}) {
    TValues Counted = Input;
    EXPECT_EQ(SortSmallValues(Counted.data(), Counted.size(), Streaming), Small)
        << "SortSmallValues accepts only 0..99";
    EXPECT_EQ(FirstDifference(Counted, Small ? Expected : Input), "")
        << "SortSmallValues" << (Streaming ? ", streaming" : "");
  }

  if (!Input.empty()) {
    const auto [Low, High] = std::minmax_element(Input.begin(), Input.end());
    if (int64_t{*High} - *Low < (1 << 16)) {
      TValues ByTable = Input;
      EXPECT_TRUE(SortByCounting(ByTable.data(), ByTable.size(), *Low, *High));
      EXPECT_EQ(FirstDifference(ByTable, Expected), "") << "SortByCounting";
    }
    TValues ByRadix = Input, Scratch(Input.size());
    SortByRadix(ByRadix.data(), ByRadix.size(), *High, Scratch.data());
    EXPECT_EQ(FirstDifference(ByRadix, Expected), "") << "SortByRadix";
  }

  TValues Compared = Input;
  SortByComparison(Compared.data(), Compared.size());
  EXPECT_EQ(FirstDifference(Compared, Expected), "") << "SortByComparison";

  SetElements(Input);
  SortDescending();
  EXPECT_EQ(ElementCount, static_cast<int32_t>(Input.size()));
  EXPECT_EQ(FirstDifference(ElementValues(), Expected), "") << "SortDescending";
}

void ExpectSameAsLiteral(const TValues& Input) {
  TValues Expected = Input;
  LiteralExchangeSort(Expected);
  ExpectSorted(Input, Expected);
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
    // Just outside 0..99, where the counting of the drawn values must give up.
    {"0..99 and a 100 at the end",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&R, N](size_t I) { return I + 1 == N ? 100 : static_cast<int32_t>(R() % 100); });
     }},
    {"0..99 and a -1 at the start",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&R](size_t I) { return I == 0 ? -1 : static_cast<int32_t>(R() % 100); });
     }},
    // Narrow ranges elsewhere (a table of counts) and at its limit.
    {"random -500..499", [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return static_cast<int32_t>(R() % 1000) - 500; });
     }},
    {"random over 2^16 values at the top",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return Max32 - static_cast<int32_t>(R() % 65536); });
     }},
    {"random over 2^16 + 1 values at the bottom",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return Min32 + static_cast<int32_t>(R() % 65537); });
     }},
    // Keys that differ only in some bytes, so that the radix sort leaves passes out.
    {"only the top byte differs",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return static_cast<int32_t>((R() & 0xFF000000u) | 0x00ABCDEFu); });
     }},
    {"only the second byte differs",
     [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return static_cast<int32_t>(0x12000034u | (R() & 0x0000FF00u)); });
     }},
    {"the smallest and the largest", [](size_t N, std::mt19937& R) {
       return Generate(N, [&](size_t) { return R() % 2 ? Min32 : Max32; });
     }},
};

// Around the unrolling by four, the vector widths and where the radix sort
// takes over from the sort by comparison (256).
const std::vector<size_t> Lengths = {0,   1,   2,   3,   4,   5,   7,   8,   9,   15,  16,  17,  31,
                                     32,  33,  47,  48,  49,  63,  64,  65,  127, 128, 129, 255, 256,
                                     257, 271, 272, 273, 511, 512, 513};

TEST(SortDescending, GivesTheLiteralFormsResultOnEveryPattern) {
  std::mt19937 Random(20240601);
  for (const TPattern& Pattern : Patterns) {
    for (const size_t N : Lengths) {
      SCOPED_TRACE(std::string(Pattern.Name) + ", " + std::to_string(N) + " elements");
      ExpectSameAsLiteral(Pattern.Make(N, Random));
    }
  }
}

TEST(SortDescending, GivesTheLiteralFormsResultOnALongArray) {
  std::mt19937 Random(77);
  constexpr size_t N = 16 * 256 + 1;
  for (const char* Name : {"random 0..99", "extremes of the 32-bit range", "largest at the end",
                           "0..99 and a 100 at the end", "random -500..499", "only the top byte differs"}) {
    const TPattern& Pattern =
        *std::find_if(Patterns.begin(), Patterns.end(), [&](const TPattern& P) { return std::string(P.Name) == Name; });
    SCOPED_TRACE(Name);
    ExpectSameAsLiteral(Pattern.Make(N, Random));
  }
}

// Random lengths and value spreads, so that ties, runs and block boundaries
// fall everywhere.
TEST(SortDescending, GivesTheLiteralFormsResultOnRandomArrays) {
  std::mt19937 Random(12345);
  for (int Trial = 0; Trial < 300; ++Trial) {
    const size_t N = Random() % 600;
    // Spreads from one value to the whole 32-bit range, anywhere in it.
    const uint64_t Spread = uint64_t{1} << (Random() % 33);
    const uint32_t Base = Random();
    TValues V(N);
    for (int32_t& X : V) X = static_cast<int32_t>(Base + static_cast<uint32_t>(Random() % Spread));
    SCOPED_TRACE("trial " + std::to_string(Trial) + ", " + std::to_string(N) + " elements");
    ExpectSameAsLiteral(V);
  }
}

// Beyond what the literal form can sort in a test's time: where the drawn
// values are counted in several blocks and a value outside 0..99 turns up in a
// later one, and where the radix sort runs over many pages. The reference is
// the one non-increasing order of the same values.
TEST(SortDescending, SortsLongArraysOfEveryKind) {
  std::mt19937 Random(99);
  constexpr size_t N = 3 * 65536 + 5;
  for (const char* Name : {"random 0..99", "0..99 and a 100 at the end", "random 32-bit", "random -500..499",
                           "only the second byte differs", "all the smallest"}) {
    const TPattern& Pattern =
        *std::find_if(Patterns.begin(), Patterns.end(), [&](const TPattern& P) { return std::string(P.Name) == Name; });
    SCOPED_TRACE(Name);
    const TValues Input = Pattern.Make(N, Random);
    TValues Expected = Input;
    std::sort(Expected.begin(), Expected.end(), std::greater<>());
    ExpectSorted(Input, Expected);
  }
}

TEST(SortDescending, LeavesASortedArrayAsItIs) {
  SetElements({99, 99, 50, 3, 3, 0});
  const TArrayState Before = TArrayState::Now();
  SortDescending();
  EXPECT_TRUE(TArrayState::Now() == Before);
}

}  // namespace
