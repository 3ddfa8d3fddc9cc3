// The list text's writer and its length without writing, against std::to_string.
#include "platform/rtl/ListPiece.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "tests/rtl/VectorPaths.h"

namespace {

// The reference text, built one value at a time: {9, 10} gives "  9  10", and no values give an
// empty string.
std::string Expected(const std::vector<int32_t>& Values) {
  std::string Out;
  for (int32_t V : Values) Out += "  " + std::to_string(V);
  return Out;
}

std::string Written(const std::vector<int32_t>& Values) {
  // Sized before the text's length is known: the most each value can take plus the slack, so even
  // an empty list passes a buffer with ListPieceSlack bytes.
  std::string Out(Values.size() * ListElementMostBytes + ListPieceSlack, '\0');
  // The writer returns the end of its text, so the pointer difference is the length and the resize
  // drops the unused tail.
  Out.resize(static_cast<size_t>(WriteListPiece(Out.data(), Values.data(), Values.size()) - Out.data()));
  return Out;
}

TEST(ListPiece, TextAndLengthOfEveryKindOfValueOnEveryPath) {
  TWidestPathAfter Restore;
  std::mt19937 Generator(3);
  std::vector<int32_t> Small(5000), Mixed(5000);
  for (auto& V : Small) V = static_cast<int32_t>(Generator() % 100);
  for (auto& V : Mixed) V = static_cast<int32_t>(Generator());
  const std::vector<std::vector<int32_t>> Cases = {
      {},         {0},       {9, 10, 99}, {100, 999, 1000, -1, -10, INT_MIN, INT_MAX}, Small, Mixed,
      [&] {  // mostly small, a wide value here and there
        std::vector<int32_t> V = Small;
        // Seven bytes with its two spaces, among neighbours of three or four.
        V[17] = 12345;
        V[4000] = -7;
        return V;
      }()};
  for (TVectorPath Path : RunnablePaths()) {
    ASSERT_TRUE(UseVectorPath(Path));
    for (size_t K = 0; K < Cases.size(); ++K) {
      SCOPED_TRACE(std::string(VectorPathName(Path)) + ", case " + std::to_string(K));
      const std::string Text = Expected(Cases[K]);
      EXPECT_EQ(Written(Cases[K]), Text);
      EXPECT_EQ(ListPieceBytes(Cases[K].data(), Cases[K].size()), Text.size());
      // The lengths taken value by value must add up to the whole text's too.
      uint64_t Sum = 0;
      for (int32_t V : Cases[K]) Sum += ListElementBytes(V);
      EXPECT_EQ(Sum, Text.size());
    }
  }
}

}  // namespace
