// ListText and the sum, maximum and mean operations on small fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/rtl/SysUtils.h"
#include "tests/numbers/ElementsFixture.h"
#if !defined(_WIN32)
#include "tests/rtl/ChildProcess.h"
#endif
#include "tests/rtl/VectorPaths.h"

namespace {

constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();

// ---------------------------------------------------------------------------
// ListText

struct TListCase {
  std::vector<int32_t> Values;
  std::string Text;
};

TEST(ListText, PutsTwoSpacesBeforeEachDecimalText) {
  const std::vector<TListCase> Cases = {
      {{}, ""},
      {{0}, "  0"},
      {{7}, "  7"},
      {{7, 42, 0}, "  7  42  0"},
      {{-5}, "  -5"},
      {{-10, 10, -99, 100}, "  -10  10  -99  100"},
      {{Max32}, "  2147483647"},
      {{Min32}, "  -2147483648"},
      {{Min32, -1, 0, 1, Max32}, "  -2147483648  -1  0  1  2147483647"},
  };
  for (const TListCase& Case : Cases) {
    SCOPED_TRACE("expected [" + Case.Text + "]");
    EXPECT_EQ(ListText(Case.Values), Case.Text);
  }
}

// Every digit count, on both sides of each power of ten, against the run-time
// library's own integer text.
TEST(ListText, WritesEveryDigitCountAsIntToStrDoes) {
  std::vector<int32_t> Values;
  for (int64_t Power = 1; Power <= 1000000000; Power *= 10) {
    for (const int64_t V : {Power - 1, Power, Power + 1, 2 * Power - 1, 9 * Power})
      if (V <= Max32) {
        Values.push_back(static_cast<int32_t>(V));
        Values.push_back(static_cast<int32_t>(-V));
      }
  }
  Values.push_back(Max32 - 1);
  Values.push_back(Min32 + 1);
  std::string Expected;
  for (const int32_t V : Values) Expected += "  " + IntToStr(V);
  EXPECT_EQ(ListText(Values), Expected);
}

// The same text on every vector path: groups of 8 and 16 values 0..99 with
// one- and two-digit values mixed every way, values beyond two digits in some
// groups and the tails after the last whole group.
TEST(ListText, IsTheSameOnEveryVectorPath) {
  TWidestPathAfter Restore;
  std::mt19937 Random(4711);
  std::vector<std::vector<int32_t>> Arrays;
  for (size_t N = 0; N <= 70; ++N) {
    std::vector<int32_t> Small(N), Mixed(N);
    for (size_t I = 0; I < N; ++I) {
      Small[I] = static_cast<int32_t>(Random() % (Random() % 2 ? 10 : 100));
      Mixed[I] = Random() % 23 == 0 ? static_cast<int32_t>(Random()) : Small[I];
    }
    Arrays.push_back(Small);
    Arrays.push_back(Mixed);
  }
  Arrays.emplace_back(40, 9);
  Arrays.emplace_back(40, 10);
  Arrays.emplace_back(40, 99);
  Arrays.push_back({100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, 99, 98});
  std::vector<int32_t> Long(100003);
  for (int32_t& V : Long) V = static_cast<int32_t>(Random() % 100);
  Arrays.push_back(Long);
  for (const std::vector<int32_t>& Values : Arrays) {
    std::string Expected;
    for (const int32_t V : Values) Expected += "  " + IntToStr(V);
    for (TVectorPath Path : RunnablePaths()) {
      ASSERT_TRUE(UseVectorPath(Path));
      EXPECT_EQ(ListText(Values), Expected) << VectorPathName(Path) << ", " << Values.size() << " values";
    }
  }
}

TEST(AppendListText, KeepsWhatIsAlreadyThere) {
  std::string Text = " ";
  AppendListText(Text, std::vector<int32_t>{7, 42, 0});
  EXPECT_EQ(Text, "   7  42  0");
  AppendListText(Text, std::vector<int32_t>{});
  EXPECT_EQ(Text, "   7  42  0");
  AppendListText(Text, std::vector<int32_t>{Min32});
  EXPECT_EQ(Text, "   7  42  0  -2147483648");
}

// ---------------------------------------------------------------------------
// The worked example: the same array before and after the sort.

TEST(Operations, FiveNineThreeBeforeAndAfterTheSort) {
  SetElements({5, 9, 3});
  EXPECT_EQ(SumDivisibleBy3AtEvenIndices(), 3);
  EXPECT_EQ(MaxAtEvenIndices(), 5);
  SortDescending();
  EXPECT_EQ(ElementValues(), (std::vector<int32_t>{9, 5, 3}));
  EXPECT_EQ(ElementCount, 3);
  EXPECT_EQ(ListText(Elements), "  9  5  3");
  EXPECT_EQ(SumDivisibleBy3AtEvenIndices(), 12);
  EXPECT_EQ(MaxAtEvenIndices(), 9);
  SortDescending();
  EXPECT_EQ(ListText(Elements), "  9  5  3");
}

// ---------------------------------------------------------------------------
// SumDivisibleBy3AtEvenIndices

struct TSumCase {
  std::vector<int32_t> Values;
  int64_t Sum;
};

TEST(SumDivisibleBy3AtEvenIndices, AddsOnlyMultiplesOfThreeAtEvenIndices) {
  const std::vector<TSumCase> Cases = {
      {{}, 0},
      {{3}, 3},
      {{4}, 0},
      {{0, 0, 0}, 0},
      {{1, 3}, 0},                // index 1 is odd
      {{3, 3, 3, 3, 3}, 9},       // indices 0, 2, 4
      {{6, 9, 1, 12, 99}, 105},   // 6 + 99; 9 and 12 are at odd indices
      {{-3, 1, -6}, -9},          // negatives divisible by 3 count
      {{-4, 0, -5, 0, -7}, 0},
      {{-9, 0, 9}, 0},
      {{Min32}, 0},               // -2147483648 is not a multiple of 3
      {{Min32 + 2}, Min32 + 2},   // -2147483646 is
      {{Max32 - 1, 0, Max32 - 1}, 4294967292},  // beyond 32 bits
      {{Min32 + 2, 0, Min32 + 2}, -4294967292},
  };
  for (const TSumCase& Case : Cases) {
    SCOPED_TRACE("elements [" + ListText(Case.Values) + "]");
    SetElements(Case.Values);
    EXPECT_EQ(SumDivisibleBy3AtEvenIndices(), Case.Sum);
  }
}

// A million elements whose qualifying total is 500001 * 2147483646; the odd
// indices hold 99, a multiple of 3, so taking them in would show.
TEST(SumDivisibleBy3AtEvenIndices, IsExactFarBeyond32Bits) {
  std::vector<int32_t> Values(1000001);
  for (size_t I = 0; I < Values.size(); ++I) Values[I] = I % 2 == 0 ? Max32 - 1 : 99;
  SetElements(Values);
  EXPECT_EQ(SumDivisibleBy3AtEvenIndices(), int64_t{500001} * (Max32 - 1));
  EXPECT_EQ(IntToStr(SumDivisibleBy3AtEvenIndices()), "1073743970483646");
}

// ---------------------------------------------------------------------------
// MaxAtEvenIndices

struct TMaxCase {
  std::vector<int32_t> Values;
  int32_t Max;
};

TEST(MaxAtEvenIndices, TakesTheLargestAtIndicesZeroTwoFour) {
  const std::vector<TMaxCase> Cases = {
      {{7}, 7},
      {{1, 100}, 1},           // index 1 is never looked at
      {{1, 100, 2}, 2},
      {{9, 99, 3, 99, 5}, 9},  // the first element is the largest
      {{0, 99, 3, 99, 5}, 5},  // the last even index holds it
      {{0, 0, 0}, 0},
      {{-5, 0, -1, 0, -3}, -1},
      {{Min32, Max32, Min32}, Min32},
      {{Min32, 0, Max32}, Max32},
  };
  for (const TMaxCase& Case : Cases) {
    SCOPED_TRACE("elements [" + ListText(Case.Values) + "]");
    SetElements(Case.Values);
    EXPECT_EQ(MaxAtEvenIndices(), Case.Max);
  }
}

// ---------------------------------------------------------------------------
// MeanValue

struct TMeanCase {
  std::vector<int32_t> Values;
  double Mean;
};

TEST(MeanValue, DividesTheExactTotalOnce) {
  const std::vector<TMeanCase> Cases = {
      {{7}, 7},
      {{0, 0, 0}, 0},
      {{1, 2}, 1.5},
      {{100, 0, 0}, 100.0 / 3.0},
      {{Max32, Max32}, Max32},  // a 32-bit total would wrap to -2
      {{Max32, Max32, 1}, 1431655765},
      {{Min32, Min32}, Min32},
      {{Min32, Max32}, -0.5},
  };
  for (const TMeanCase& Case : Cases) {
    SCOPED_TRACE("elements [" + ListText(Case.Values) + "]");
    SetElements(Case.Values);
    EXPECT_EQ(MeanValue(), Case.Mean);
  }
}

// Two million elements of 2147483647 and one of 0: the total, about 4.3e15, is
// exact in 64 bits; a 32-bit total would have wrapped long before.
TEST(MeanValue, IsExactFarBeyond32Bits) {
  std::vector<int32_t> Values(2000000, Max32);
  SetElements(Values);
  EXPECT_EQ(MeanValue(), Max32);
  Values.push_back(0);
  SetElements(Values);
  EXPECT_EQ(MeanValue(), static_cast<double>(int64_t{2000000} * Max32) / 2000001.0);
}

// The message of the TError that Call raises, or a note that it raised none.
template <class TError, class TCall>
std::string ErrorMessage(TCall Call) {
  try {
    Call();
  } catch (const TError& E) {
    return E.Message();
  }
  return "(no error)";
}

// Maximum and mean need an element; the sort and the sum have a result without.
TEST(Operations, OnAnEmptyArray) {
  SetElements({});
  EXPECT_EQ(ErrorMessage<ERangeError>([] { MaxAtEvenIndices(); }), "Range check error");
  EXPECT_EQ(ErrorMessage<EInvalidOp>([] { MeanValue(); }), "Invalid floating point operation");
  EXPECT_EQ(SumDivisibleBy3AtEvenIndices(), 0);
  SortDescending();
  EXPECT_EQ(ElementCount, 0);
  EXPECT_EQ(ListText(Elements), "");
}

// ---------------------------------------------------------------------------
// MeanText. The separator is read once per process from its environment, so
// each locale gets a fresh process that prints MeanText(MeanValue()) of the
// elements it is given.

struct TMeanTextCase {
  std::vector<std::string> Elements;
  std::string Text;  // with "." where the separator goes
};

#if !defined(_WIN32)
TEST(MeanText, WritesTheMeanWithTheRegionalSeparator) {
  const std::vector<TMeanTextCase> Cases = {
      {{"4", "4"}, "4"},
      {{"0", "0", "0"}, "0"},
      {{"1", "2"}, "1.5"},
      {{"100", "0", "0"}, "33.3333333333333"},
      {{"-1", "-2"}, "-1.5"},
      {{"1", "0", "0", "0", "0", "0", "0", "0"}, "0.125"},
  };
  const std::vector<std::pair<std::string, std::string>> Locales = {
      {"LC_ALL=C", "."},
      {"LC_ALL=de_DE.UTF-8", ","},
      {"LC_ALL=ps_AF.UTF-8", "\xD9\xAB"},  // one character, two bytes
  };
  for (const auto& [Locale, Separator] : Locales) {
    for (const TMeanTextCase& Case : Cases) {
      std::string Expected = Case.Text;
      if (const size_t At = Expected.find('.'); At != std::string::npos) Expected.replace(At, 1, Separator);
      SCOPED_TRACE(Locale + ", expected [" + Expected + "]");
      const TChildResult Child = RunChild(NIZ_MEAN_CHILD, Case.Elements, {Locale});
      ASSERT_EQ(Child.ExitStatus, 0);
      EXPECT_EQ(Child.Output, Expected);
    }
  }
}
#else
// The separator of the user's settings, which the test command varies by the
// locale it starts wine in.
TEST(MeanText, WritesTheMeanWithTheRegionalSeparator) {
  const std::vector<TMeanTextCase> Cases = {
      {{"4", "4"}, "4"},
      {{"1", "2"}, "1.5"},
      {{"100", "0", "0"}, "33.3333333333333"},
      {{"-1", "-2"}, "-1.5"},
  };
  for (const TMeanTextCase& Case : Cases) {
    std::vector<int32_t> Values;
    for (const std::string& E : Case.Elements) Values.push_back(StrToInt(E));
    SetElements(Values);
    std::string Expected = Case.Text;
    if (const size_t At = Expected.find('.'); At != std::string::npos) Expected.replace(At, 1, DecimalSeparator());
    EXPECT_EQ(MeanText(MeanValue()), Expected);
  }
}
#endif

}  // namespace
