// The two handlers driven through real clicks and keystrokes on the window.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "tests/forms/Form1Fixture.h"

namespace {

// The list text written out here independently: two spaces before each number.
std::string Listed(const std::vector<int32_t>& Values) {
  std::string S;
  for (int32_t V : Values) S += "  " + std::to_string(V);
  return S;
}

// Copies the values out of Elements, so a list kept before a click can still be compared after
// that click has sorted the array.
std::vector<int32_t> Drawn() { return std::vector<int32_t>(Elements.begin(), Elements.end()); }

}  // namespace

// The three counts run on one form, so each list must replace the one before it; the "old list"
// text would show up if the new list were appended. For "0" the expected text is a single space,
// since Listed returns nothing for an empty array.
TEST_F(TForm1Test, KreirajListsTheTypedCountOfNumbers) {
  for (const char* Count : {"7", "0", "31"}) {
    SCOPED_TRACE(Count);
    Form->Edit2->SetText("old list");
    Kreiraj(Count);
    EXPECT_EQ(Form->Edit1->Text(), Count);
    EXPECT_EQ(std::to_string(ElementCount), Count);
    const std::vector<int32_t> Values = Drawn();
    EXPECT_TRUE(std::all_of(Values.begin(), Values.end(), [](int32_t V) { return V >= 0 && V <= 99; }));
    EXPECT_EQ(Form->Edit2->Text(), " " + Listed(Values));
  }
}

TEST_F(TForm1Test, RadiWithEachItemChangesOnlyItsResultBox) {
  Kreiraj("12");
  const std::vector<int32_t> Before = Drawn();
  ASSERT_EQ(Before.size(), 12u);
  const std::string List = Form->Edit2->Text();
  // Marker texts make a box that was written to by mistake stand out, even if the result would
  // have been empty or the same as before.
  for (int I = 0; I < 4; ++I) ResultBox(I)->SetText("was " + std::to_string(I));

  std::vector<int32_t> Sorted = Before;
  std::sort(Sorted.begin(), Sorted.end(), std::greater<>());
  int64_t Sum = 0, Total = 0;
  // Starts below the range of the drawn numbers, 0 to 99, so the value at index 0 replaces it even
  // if that value is 0.
  int32_t Max = -1;
  for (size_t I = 0; I < Sorted.size(); ++I) {
    Total += Sorted[I];
    if (I % 2 == 0 && Sorted[I] % 3 == 0) Sum += Sorted[I];
    if (I % 2 == 0) Max = std::max(Max, Sorted[I]);
  }
  // Item 0 sorts the array; the items after it work on the sorted order.
  const std::string Expected[] = {Listed(Sorted), std::to_string(Sum), std::to_string(Max),
                                  MeanText(static_cast<double>(Total) / static_cast<double>(Sorted.size()))};
  // Item 0 has to run first: its click sorts Elements, and the sum and the maximum expected for
  // items 1 and 2 depend on which values stand at indices 0, 2, 4 and so on after sorting.
  for (int Item = 0; Item < 4; ++Item) {
    SCOPED_TRACE(Item);
    ClickItem(Item);
    ASSERT_EQ(Form->RadioGroup1->ItemIndex(), Item);
    // Taken after the item is chosen but before Button2 is pressed, so the comparison covers the
    // button's work alone. By then the boxes of earlier items hold their results and those of
    // later items still hold their markers.
    std::vector<std::string> Shown;
    for (int I = 0; I < 4; ++I) Shown.push_back(ResultBox(I)->Text());
    Click(WidgetOf(Form->Button2));
    for (int I = 0; I < 4; ++I) {
      if (I == Item) EXPECT_EQ(ResultBox(I)->Text(), Expected[Item]);
      else EXPECT_EQ(ResultBox(I)->Text(), Shown[static_cast<size_t>(I)]) << "box of item " << I << " changed";
    }
    EXPECT_EQ(Form->Edit2->Text(), List) << "the list keeps the drawn order";
  }
  EXPECT_EQ(Drawn(), Sorted);
}

TEST_F(TForm1Test, RadiWithNoItemChangesNothing) {
  Kreiraj("9");
  const std::vector<int32_t> Before = Drawn();
  const std::string List = Form->Edit2->Text();
  for (int I = 0; I < 4; ++I) ResultBox(I)->SetText("was " + std::to_string(I));
  // SetUp builds a new form for the test, so no earlier choice carries over; -1 means that no item
  // is chosen.
  ASSERT_EQ(Form->RadioGroup1->ItemIndex(), -1);
  Click(WidgetOf(Form->Button2));
  for (int I = 0; I < 4; ++I) EXPECT_EQ(ResultBox(I)->Text(), "was " + std::to_string(I));
  EXPECT_EQ(Form->Edit2->Text(), List);
  EXPECT_EQ(Drawn(), Before);
}

TEST_F(TForm1Test, KreirajOfAMillionListsThemAllInEdit2) {
  Kreiraj("1000000");
  ASSERT_EQ(ElementCount, 1000000);
  const std::string Text = Form->Edit2->Text();
  // A million entries take at least three characters apiece, two spaces and a digit, so the full
  // text passes 3,000,000 characters, far above the 327,670 tested here. The comparison below then
  // checks the content.
  EXPECT_GT(Text.size(), 32767u * 10);
  EXPECT_EQ(Text, " " + Listed(Drawn()));
}
