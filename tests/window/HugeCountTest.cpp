// The largest count, 536870911, in the real window: "kreiraj", operations 1, 2
// and 3, the sort, and 1, 2 and 3 again on the sorted array. Every element, the
// lists in Edit2 and Edit3, the sum, the maximum and the mean are checked
// against what this test computes from the elements itself; the mean from an
// exact total, the sort by the order and the count of each value. Needs about
// 6.5 GB of memory and half a minute: not part of the default run (CTest
// configuration Huge, label huge).
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "numbers/Numbers.h"
#include "tests/window/Model.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;
using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Since) {
  return std::chrono::duration<double>(TClock::now() - Since).count();
}

// Where the list text in a box first differs from the elements' list ("  "
// and the decimal text of each, after Leading), or "" when it is theirs.
// Compared in place: the box's text is never copied.
std::string ListDifference(const TEdit& Edit, std::string_view Leading, const TDynArray<int32_t>& Values) {
  const auto* Box = dynamic_cast<const Fl_Input*>(static_cast<Fl_Widget*>(Edit.Handle()));
  if (Box == nullptr) return "not an input";
  const char* Text = Box->value();
  const auto Size = static_cast<size_t>(Box->size());
  if (Size < Leading.size() || std::memcmp(Text, Leading.data(), Leading.size()) != 0) return "no leading text";
  size_t At = Leading.size();
  for (size_t I = 0; I < static_cast<size_t>(Values.Length()); ++I) {
    // "  " and the digits, written backwards by division.
    char Piece[16];
    char* P = Piece + sizeof Piece;
    int64_t V = Values[I];
    const bool Negative = V < 0;
    uint64_t U = Negative ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
    do *--P = static_cast<char>('0' + U % 10); while ((U /= 10) != 0);
    if (Negative) *--P = '-';
    *--P = ' ';
    *--P = ' ';
    const size_t N = static_cast<size_t>(Piece + sizeof Piece - P);
    if (At + N > Size || std::memcmp(Text + At, P, N) != 0)
      return "element " + std::to_string(I) + " at byte " + std::to_string(At);
    At += N;
  }
  if (At != Size) return std::to_string(Size - At) + " bytes after the last element";
  return "";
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
  EXPECT_EQ(ListDifference(*F.Edit2, " ", Elements), "");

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
  EXPECT_EQ(ListDifference(*F.Edit3, "", Elements), "");
  const auto* List = static_cast<const Fl_Input*>(static_cast<Fl_Widget*>(F.Edit2->Handle()));
  EXPECT_EQ(static_cast<int64_t>(List->size()),
            static_cast<const Fl_Input*>(static_cast<Fl_Widget*>(F.Edit3->Handle()))->size() + int64_t{1});

  ExpectOperations1To3(F, Boxes, Count, After);

  std::printf("largest count: %d elements, list of %d bytes; total %llu, mean %s; kreiraj %.1f s, "
              "operations 1, 2, 3: %.2f, %.2f, %.2f s; sort to list drawn %.2f s; then 1, 2, 3: %.2f, %.2f, %.2f s\n",
              Count, List->size(), static_cast<unsigned long long>(Drawn.Total), F.Edit6->Text().c_str(),
              CreateSeconds, Before[1], Before[2], Before[3], SortSeconds, After[1], After[2], After[3]);
}

}  // namespace
