// The list text made for what is read: every range, element and index against
// the text made whole the plain way.
#include "platform/forms/list/ListText.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "tests/forms/ListFixture.h"

namespace {

using forms::TListIndex;
using forms_test::PlainList;
using forms_test::SomeValues;
using forms_test::ViewOf;

// PlainList and ViewOf get the same three inputs, so the joined string checks the view.
// BlockValues only changes how the view is cut up, and the expected text never depends on it.
TEST(ListText, EveryRangeAndElementIsThatOfTheWholeText) {
  const struct {
    const char* Prefix;
    std::vector<int32_t> Values;
    size_t BlockValues;
  } Cases[] = {
      {"", {}, 64},
      {" ", {}, 1},
      {" ", {7}, 1},
      {" ", SomeValues(1000, 1), 64},
      {"", SomeValues(1000, 2), 1},
      {" ", SomeValues(777, 3, 2000000000), 16},  // long values, some blocks of one width
      {"ab", {-1, INT_MIN, INT_MAX, 0, 10, 99, 100}, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE("prefix '" + std::string(C.Prefix) + "', " + std::to_string(C.Values.size()) + " values, blocks of " +
                 std::to_string(C.BlockValues));
    const std::string Whole = PlainList(C.Prefix, C.Values);
    const auto View = ViewOf(C.Prefix, C.Values, C.BlockValues);
    // Stops the case on a wrong length, as the reads below take their bounds from Whole.
    ASSERT_EQ(View->Length(), Whole.size());
    EXPECT_EQ(View->Text(0, Whole.size()), Whole);
    std::mt19937_64 Generator(4);
    // An empty text is skipped, since the modulo below would divide by zero.
    for (int K = 0; K < 300 && !Whole.empty(); ++K) {
      const uint64_t From = Generator() % Whole.size();
      // Ranges are 0 to 199 bytes long and end at the text's end at the latest: with 10 bytes and
      // From 9, the modulus is 2, so To is 9 or 10.
      const uint64_t To = From + Generator() % std::min<uint64_t>(Whole.size() - From + 1, 200);
      ASSERT_EQ(View->Text(From, To), Whole.substr(From, To - From)) << From << ".." << To;
    }
    // Each byte at its element; each element's start.
    int64_t Element = -1;
    // Element -1 stands for the prefix, so the first element starts where the prefix ends.
    uint64_t Start = 0, Next = std::string(C.Prefix).size();
    for (uint64_t B = 0; B < Whole.size(); ++B) {
      if (B == Next) {
        ++Element;
        Start = B;
        // An element takes its digits and two more bytes: after "ab", -1 starts at 2 and the next
        // element at 2 + 2 + 2 = 6.
        Next += 2 + std::to_string(C.Values[static_cast<size_t>(Element)]).size();
        ASSERT_EQ(View->ElementStart(Element), B);
      }
      const auto At = View->ElementAt(B);
      ASSERT_EQ(At.Element, Element) << "byte " << B;
      if (Element >= 0) {
        ASSERT_EQ(At.Start, Start) << "byte " << B;
      }
    }
    // The index one past the last element gives the text's end, for an empty list too.
    EXPECT_EQ(View->ElementStart(static_cast<int64_t>(C.Values.size())), Whole.size());
  }
}

TEST(ListText, AnIndexThatDoesNotFitItsListIsRefused) {
  EXPECT_THROW(TListIndex(3, 2, {0, 7}), std::invalid_argument);         // one block short
  EXPECT_THROW(TListIndex(3, 3, {0, 7, 10}), std::invalid_argument);     // not a power of two
  EXPECT_THROW(TListIndex(3, 2, {0, 7, 6}), std::invalid_argument);      // shrinks
  EXPECT_THROW(TListIndex(-1, 2, {0}), std::invalid_argument);
  // Three values in blocks of two make two blocks, so three offsets: 0, 7 and the end, 10.
  EXPECT_NO_THROW(TListIndex(3, 2, {0, 7, 10}));
  EXPECT_THROW(forms::TListText("\xC3\xA9", TListIndex(), nullptr), std::invalid_argument) << "a prefix past ASCII";
}

}  // namespace
