// The largest count, 536870911, in the real window: "kreiraj", operations 1, 2
// and 3, the sort, and 1, 2 and 3 again on the sorted array. Every element, the
// lists in Edit2 and Edit3, the sum, the maximum and the mean are checked
// against what this test computes from the elements itself; the mean from an
// exact total, the sort by the order and the count of each value. The lists
// are read from the boxes a piece at a time, and neither box holds a text of
// its own. Needs about 2.2 GB of memory and a minute: not part of the default
// run (CTest configuration Huge, label huge).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

#include "numbers/Numbers.h"
#include "platform/forms/fltk/ListInput.h"
#include "tests/window/Model.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;
using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Since) {
  return std::chrono::duration<double>(TClock::now() - Since).count();
}

// What a list box holds and what its last draw read, "" when both are small:
// the box keeps no text of its own for a list the program set, and a draw
// reads only what shows.
std::string HeldOrDrawn(const TEdit& Edit) {
  const forms::TListInput* Box = ListBoxOf(Edit);
  if (Box == nullptr) return "not a list box";
  std::string Out;
  if (Box->Content().Table().MemoryBytes() >= 4096)
    Out += "holds " + std::to_string(Box->Content().Table().MemoryBytes()) + " bytes; ";
  if (Box->DrawnBytes() == 0 || Box->DrawnBytes() >= 4096)
    Out += "drew " + std::to_string(Box->DrawnBytes()) + " bytes";
  return Out;
}

uint64_t ListLength(const TEdit& Edit) {
  const forms::TListInput* Box = ListBoxOf(Edit);
  return Box != nullptr ? Box->Length() : 0;
}

struct TFigures {
  uint64_t Total = 0, Sum = 0;
  int32_t Max = 0;
  size_t OutOfRange = 0;
  uint64_t Counts[100] = {};
};

// The figures of the operations, from the elements, by this test.
TFigures FiguresOfElements() {
  TFigures F;
  F.Max = Elements[0];
  for (size_t I = 0; I < static_cast<size_t>(Elements.Length()); ++I) {
    const int32_t V = Elements[I];
    if (V < 0 || V > 99) {
      ++F.OutOfRange;
      continue;
    }
    ++F.Counts[V];
    F.Total += static_cast<uint64_t>(V);
    if (I % 2 == 0) {
      if (V % 3 == 0) F.Sum += static_cast<uint64_t>(V);
      if (V > F.Max) F.Max = V;
    }
  }
  return F;
}

// Operations 1, 2, 3 on the array as it is; their seconds into Times.
void ExpectOperations1To3(TForm1& F, TBoxRecorder& Boxes, int32_t Count, double* Times) {
  const TFigures Expected = FiguresOfElements();
  for (int Item = 1; Item <= 3; ++Item) {
    input::Click(*F.RadioGroup1, Item);
    const auto Start = TClock::now();
    input::Click(*F.Button2);
    Times[Item] = SecondsSince(Start);
  }
  EXPECT_TRUE(Boxes.Take().empty());
  EXPECT_EQ(F.Edit4->Text(), Decimal(static_cast<int64_t>(Expected.Sum)));
  EXPECT_EQ(F.Edit5->Text(), Decimal(Expected.Max));
  // Total and count are below 2^53, so both are exact as doubles and their
  // quotient is rounded once.
  EXPECT_EQ(F.Edit6->Text(), MeanText(static_cast<double>(Expected.Total) / Count, ExpectedSeparator()));
}

TEST(LargestCount, CreateThenAllFourOperations) {
  constexpr int32_t Count = 536870911;
  Application->Initialize();
  TBoxRecorder Boxes;
  std::unique_ptr<TForm1> Form = CreateShownForm();
  TForm1& F = *Form;

  input::PasteOver(F, *F.Edit1, std::to_string(Count));
  auto Start = TClock::now();
  input::Click(*F.Button1);
  Application->ProcessMessages();
  const double CreateSeconds = SecondsSince(Start);
  ASSERT_TRUE(Boxes.Take().empty());
  ASSERT_EQ(ElementCount, Count);
  ASSERT_EQ(Elements.Length(), Count);

  const TFigures Drawn = FiguresOfElements();
  EXPECT_EQ(Drawn.OutOfRange, 0u);
  EXPECT_EQ(ListDifference(*F.Edit2, " ", {Elements.begin(), Elements.end()}), "");
  EXPECT_EQ(HeldOrDrawn(*F.Edit2), "");

  double Before[4] = {}, After[4] = {};
  ExpectOperations1To3(F, Boxes, Count, Before);

  // The sort: the same values, each as often as before, in non-increasing
  // order, and their list in Edit3; Edit2 keeps the unsorted list.
  input::Click(*F.RadioGroup1, 0);
  Start = TClock::now();
  input::Click(*F.Button2);
  Application->ProcessMessages();
  const double SortSeconds = SecondsSince(Start);
  EXPECT_TRUE(Boxes.Take().empty());
  ASSERT_EQ(ElementCount, Count);
  const TFigures Sorted = FiguresOfElements();
  EXPECT_TRUE(std::equal(std::begin(Sorted.Counts), std::end(Sorted.Counts), std::begin(Drawn.Counts)));
  EXPECT_TRUE(std::is_sorted(Elements.begin(), Elements.end(), std::greater<>()));
  EXPECT_EQ(ListDifference(*F.Edit3, "", {Elements.begin(), Elements.end()}), "");
  EXPECT_EQ(HeldOrDrawn(*F.Edit3), "");
  EXPECT_EQ(ListLength(*F.Edit2), ListLength(*F.Edit3) + 1);
  EXPECT_EQ(HeldOrDrawn(*F.Edit2), "");

  ExpectOperations1To3(F, Boxes, Count, After);

  std::printf("largest count: %d elements, list of %llu bytes; total %llu, mean %s; kreiraj %.1f s, "
              "operations 1, 2, 3: %.2f, %.2f, %.2f s; sort to list drawn %.2f s; then 1, 2, 3: %.2f, %.2f, %.2f s\n",
              Count, static_cast<unsigned long long>(ListLength(*F.Edit2)),
              static_cast<unsigned long long>(Drawn.Total), F.Edit6->Text().c_str(),
              CreateSeconds, Before[1], Before[2], Before[3], SortSeconds, After[1], After[2], After[3]);
}

}  // namespace
