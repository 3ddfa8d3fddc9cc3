// The drawn order kept beside the array and the sorted array's runs: both give
// back exactly the values and list-text lengths the array had, whatever
// happens to the array afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "numbers/DrawnList.h"
#include "numbers/Numbers.h"
#include "numbers/ValueRuns.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"
#include "tests/numbers/ElementsFixture.h"

namespace {

using TRead = std::function<void(int64_t, size_t, int32_t*)>;

// Every block start's text length, and values read over random ranges (across
// block boundaries, at the ends), against the values themselves.
void ExpectSameList(const std::vector<int32_t>& Values, const TRead& Read, const std::vector<uint64_t>& Starts,
                    size_t BlockValues) {
  const auto N = static_cast<int64_t>(Values.size());
  // One entry for each block start and one for the end of the text: 8193 values in blocks of 8192
  // need 3 entries, and an empty list still needs 1.
  ASSERT_EQ(Starts.size(), (Values.size() + BlockValues - 1) / BlockValues + 1);
  uint64_t Text = 0;
  for (size_t I = 0; I <= Values.size(); ++I) {
    if (I % BlockValues == 0 || I == Values.size()) {
      // The index is rounded up so that the end of a partly filled last block gets the final
      // entry: with blocks of 8192, value 8192 maps to entry 1 and the end at 8193 to entry 2.
      ASSERT_EQ(Starts[(I + BlockValues - 1) / BlockValues], Text) << "before value " << I;
    }
    // A value takes two spaces and its decimal digits, with a minus sign if negative: 5 adds 3
    // characters and -3 adds 4.
    if (I < Values.size()) Text += ("  " + std::to_string(Values[I])).size();
  }
  // The fixed seed makes a failing range come up again in the next run.
  std::mt19937_64 Generator(11);
  // Empty reads at both ends must be accepted too, even when the list has no values.
  std::vector<std::pair<int64_t, int64_t>> Ranges = {{0, N}, {0, 0}, {N, N}};
  if (N > 0) Ranges.push_back({N - 1, N});
  for (int K = 0; K < 40 && N > 0; ++K) {
    const int64_t From = static_cast<int64_t>(Generator() % static_cast<uint64_t>(N));
    // The + 1 lets a range reach N; without it the last value would never be in a random range.
    // The length may also come out as 0.
    Ranges.push_back({From, From + static_cast<int64_t>(Generator() % static_cast<uint64_t>(N - From + 1))});
  }
  for (const auto& [From, To] : Ranges) {
    std::vector<int32_t> Got(static_cast<size_t>(To - From));
    Read(From, Got.size(), Got.data());
    ASSERT_TRUE(std::equal(Got.begin(), Got.end(), Values.begin() + From)) << From << ".." << To;
  }
}

TEST(DrawnList, GivesTheDrawnValuesBackAfterTheSort) {
  for (int64_t Count : {0, 1, 8191, 8192, 8193, 100000}) {
    SCOPED_TRACE("count " + std::to_string(Count));
    // Shares ownership of the record, so that it outlives the callback and can be read after the
    // sort.
    std::shared_ptr<const TDrawnList> Drawn;
    std::vector<int32_t> Published;
    CreateDrawnElements(IntToStr(Count), [&](std::span<const int32_t> New, const std::shared_ptr<const TDrawnList>& D) {
      Published.assign(New.begin(), New.end());
      Drawn = D;
    });
    // This copy must be taken before SortDescending, which reorders Elements in place.
    const std::vector<int32_t> AsDrawn = ElementValues();
    ASSERT_EQ(Published, AsDrawn);
    ASSERT_EQ(Drawn->Count(), Count);
    SortDescending();
    ASSERT_TRUE(std::is_sorted(Elements.begin(), Elements.end(), std::greater<>()));
    ExpectSameList(
        AsDrawn, [&](int64_t From, size_t N, int32_t* Out) { Drawn->Read(From, N, Out); }, Drawn->TextStarts(),
        TDrawnList::BlockValues);
    // The record costs about 1 % of the array.
    if (Count >= 100000) {
      // The bound is a fortieth of the array, 10000 bytes for 100000 elements. For counts 0 and 1
      // it would round down to 0, which no size can be below.
      EXPECT_LT(Drawn->Bytes(), static_cast<size_t>(Count) * sizeof(int32_t) / 40);
    }
  }
}

TEST(DrawnList, FillsAsRandomFillAndLeavesTheGeneratorWhereItWould) {
  RandSeed(99);
  std::vector<int32_t> Plain(30000);
  RandomFill(Plain.data(), Plain.size(), 100);
  // The draw that follows the plain fill shows where the generator stands. It must come before the
  // reseed, and the recorded fill has to be followed by the same draw.
  const int32_t Next = Random(100);
  RandSeed(99);
  std::vector<int32_t> Recorded(30000);
  const TDrawnList D = TDrawnList::Fill(Recorded.data(), Recorded.size(), 100);
  EXPECT_EQ(Recorded, Plain);
  EXPECT_EQ(Random(100), Next);
}

// The two texts are refused at different steps: -1 converts but is no valid count, while x does
// not convert.
TEST(DrawnList, ARefusedCreationLeavesTheArrayAndPublishesNothing) {
  SetElements({5, 6, 7});
  bool Published = false;
  EXPECT_THROW(CreateDrawnElements("-1", [&](auto, const auto&) { Published = true; }), ERangeError);
  EXPECT_THROW(CreateDrawnElements("x", [&](auto, const auto&) { Published = true; }), EConvertError);
  EXPECT_FALSE(Published);
  EXPECT_EQ(ElementValues(), (std::vector<int32_t>{5, 6, 7}));
}

TEST(ValueRuns, TheSortedListFromItsRuns) {
  std::mt19937 Generator(5);
  auto Sorted = [&](size_t N, int32_t Range) {
    std::vector<int32_t> V(N);
    for (auto& X : V) X = static_cast<int32_t>(Generator() % static_cast<uint32_t>(Range));
    std::sort(V.begin(), V.end(), std::greater<>());
    return V;
  };
  // The cases run from no run at all, through one run of 20000 equal values that crosses the 8192
  // boundaries, to 1000 values from a wide range that form mostly short runs. The last case has
  // negative values down to the smallest int32_t.
  const std::vector<std::vector<int32_t>> Cases = {
      {}, {7}, {3, 3, 3}, std::vector<int32_t>(20000, 42), Sorted(50000, 100), Sorted(1000, 100000),
      {1000000, 5, -3, -2147483647 - 1}};
  for (size_t K = 0; K < Cases.size(); ++K) {
    SCOPED_TRACE("case " + std::to_string(K));
    const TValueRuns Runs = TValueRuns::OfSorted(Cases[K]);
    ASSERT_EQ(Runs.Count(), static_cast<int64_t>(Cases[K].size()));
    // A block of 1 checks the text length before each value. With 8192, the lists of up to 1000
    // values have only a start and an end.
    for (size_t Block : {size_t{1}, size_t{64}, size_t{8192}})
      ExpectSameList(
          Cases[K], [&](int64_t From, size_t N, int32_t* Out) { Runs.Read(From, N, Out); }, Runs.TextStarts(Block),
          Block);
  }
  // Equal values are adjacent after sorting, so there is one run per distinct value: 50000 draws
  // from 0 to 99 give 100 runs. The fixed seed keeps the draws the same.
  EXPECT_EQ(TValueRuns::OfSorted(Cases[4]).Runs(), 100u);
}

}  // namespace
