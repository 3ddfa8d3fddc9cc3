// CreateElements: which count texts it takes, what it leaves behind when it
// refuses one, and what it draws when it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"
#include "tests/numbers/ElementsFixture.h"

namespace {

using namespace std::string_literals;

// A seed that the clock of the next reseed is as good as sure not to give.
constexpr uint32_t StaleSeed = 0x5EED5EEDu;

void ExpectEveryElementIn0To99() {
  for (int32_t I = 0; I < ElementCount; ++I) {
    ASSERT_GE(Elements[I], 0) << "index " << I;
    ASSERT_LE(Elements[I], 99) << "index " << I;
  }
}

struct TAcceptedCount {
  std::string Text;
  int32_t Count;
};

TEST(CreateElements, AcceptsEveryFormOfTheCountText) {
  const std::vector<TAcceptedCount> Cases = {
      {"5", 5},
      {"  5", 5},
      {"+5", 5},
      {"   +5", 5},
      {"007", 7},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"+0x1F", 31},
      {"  $00000000000000000010", 16},  // leading zeros are not significant digits
      {"-$FFFFFFF0", 16},               // the pattern of -16, negated
      {"1000", 1000},
  };
  for (const TAcceptedCount& Case : Cases) {
    SCOPED_TRACE("count text [" + Case.Text + "]");
    SetElements({1000, 2000, 3000});
    CreateElements(Case.Text);
    EXPECT_EQ(ElementCount, Case.Count);
    EXPECT_EQ(Elements.Length(), ElementCount);
    ExpectEveryElementIn0To99();
  }
}

TEST(CreateElements, ZeroEmptiesTheArray) {
  SetElements({1, 2, 3});
  CreateElements("0");
  EXPECT_EQ(ElementCount, 0);
  EXPECT_EQ(Elements.Length(), 0);
  EXPECT_EQ(ListText(Elements), "");
}

enum class TRefusal { InvalidInteger, Range };

struct TRefusedCount {
  std::string Text;
  TRefusal Refusal;
};

TEST(CreateElements, RefusesACountTextAndLeavesTheArrayAsItWas) {
  const std::vector<TRefusedCount> Cases = {
      // Not an integer in the 32-bit signed range.
      {"", TRefusal::InvalidInteger},
      {" ", TRefusal::InvalidInteger},
      {"   ", TRefusal::InvalidInteger},
      {"5 ", TRefusal::InvalidInteger},  // a trailing space
      {"\t5", TRefusal::InvalidInteger},  // tabs are not leading spaces
      {"+", TRefusal::InvalidInteger},
      {"-", TRefusal::InvalidInteger},
      {"$", TRefusal::InvalidInteger},
      {"0x", TRefusal::InvalidInteger},
      {"-0X", TRefusal::InvalidInteger},
      {"+-5", TRefusal::InvalidInteger},
      {"- 5", TRefusal::InvalidInteger},
      {"1F", TRefusal::InvalidInteger},
      {"$1G", TRefusal::InvalidInteger},
      {"5.0", TRefusal::InvalidInteger},
      {"1e3", TRefusal::InvalidInteger},
      {"five", TRefusal::InvalidInteger},
      {"2147483648", TRefusal::InvalidInteger},
      {"-2147483649", TRefusal::InvalidInteger},
      {"$100000000", TRefusal::InvalidInteger},  // nine significant digits
      {"\xD9\xA5", TRefusal::InvalidInteger},    // an Arabic-Indic five
      {"5\0"s, TRefusal::InvalidInteger},
      // Integers, but no count an array can have.
      {"-1", TRefusal::Range},
      {"-$1", TRefusal::Range},
      {"$FFFFFFFF", TRefusal::Range},  // the pattern of -1
      {"-2147483648", TRefusal::Range},
      {"$80000000", TRefusal::Range},
      {"536870912", TRefusal::Range},  // one above the largest count
      {"$20000000", TRefusal::Range},
      {"2147483647", TRefusal::Range},
  };
  for (const TRefusedCount& Case : Cases) {
    SCOPED_TRACE("count text [" + Case.Text + "]");
    SetElements({4, 5, 6, 7, 8});
    const TArrayState Before = TArrayState::Now();
    RandSeed(StaleSeed);
    try {
      CreateElements(Case.Text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& E) {
      EXPECT_EQ(Case.Refusal, TRefusal::InvalidInteger);
      EXPECT_EQ(E.Message(), "'" + Case.Text + "' is not a valid integer value");
    } catch (const ERangeError& E) {
      EXPECT_EQ(Case.Refusal, TRefusal::Range);
      EXPECT_EQ(E.Message(), "Range check error");
    }
    EXPECT_TRUE(TArrayState::Now() == Before);
    EXPECT_EQ(Elements.Length(), ElementCount);
    // The reseed comes first, so a refused call has reseeded too.
    EXPECT_NE(LastSeed(), StaleSeed);
  }
}

// Every element is the next draw of the generator seeded by this very call, in
// index order, and two calls in a row draw different arrays.
TEST(CreateElements, FillsEveryElementFromTheFreshSeed) {
  RandSeed(StaleSeed);
  CreateElements("10000");
  const uint32_t Seed = LastSeed();
  ASSERT_NE(Seed, StaleSeed);
  const std::vector<int32_t> First = ElementValues();

  std::vector<int32_t> Expected(10000);
  RandSeed(Seed);
  RandomFill(Expected.data(), Expected.size(), 100);
  EXPECT_EQ(First, Expected);

  // 10000 draws miss one of the 100 values with probability below 1e-41.
  std::vector<bool> Seen(100, false);
  for (const int32_t V : First) Seen.at(static_cast<size_t>(V)) = true;
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), true), 100);

  CreateElements("10000");
  EXPECT_NE(LastSeed(), Seed);
  EXPECT_NE(ElementValues(), First);
}

TEST(CreateElements, PublishSeesTheNewArrayBeforeItReplacesTheOld) {
  SetElements({4, 5, 6});
  const TArrayState Before = TArrayState::Now();
  std::vector<int32_t> Shown;
  bool DuringPublishOldArrayStood = false;
  CreateElements("50", [&](std::span<const int32_t> New) {
    Shown.assign(New.begin(), New.end());
    DuringPublishOldArrayStood = TArrayState::Now() == Before;
  });
  EXPECT_TRUE(DuringPublishOldArrayStood);
  EXPECT_EQ(Shown.size(), 50u);
  EXPECT_EQ(ElementCount, 50);
  EXPECT_EQ(ElementValues(), Shown);
}

TEST(CreateElements, APublishThatRaisesLeavesThePreviousArray) {
  SetElements({4, 5, 6});
  const TArrayState Before = TArrayState::Now();
  EXPECT_THROW(CreateElements("50", [](std::span<const int32_t>) { throw EOutOfMemory(); }),
               EOutOfMemory);
  EXPECT_TRUE(TArrayState::Now() == Before);
  EXPECT_THROW(CreateElements("0", [](std::span<const int32_t>) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_TRUE(TArrayState::Now() == Before);
}

TEST(CreateElements, PublishIsNotCalledForARefusedCount) {
  SetElements({4, 5, 6});
  int Calls = 0;
  const auto Count = [&](std::span<const int32_t>) { ++Calls; };
  EXPECT_THROW(CreateElements("5 ", Count), EConvertError);
  EXPECT_THROW(CreateElements("-1", Count), ERangeError);
  EXPECT_EQ(Calls, 0);
}

}  // namespace
