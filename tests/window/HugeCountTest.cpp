// The largest count, 536870911, in the real window: "kreiraj", then operations
// 1, 2 and 3 (not the sort, whose exchanges on this many elements would take
// days). Every element, the list in Edit2, the sum, the maximum and the mean
// are checked against what this test computes from the elements itself; the
// mean from an exact total. Needs about 4.5 GB of memory and a quarter of a minute: not
// part of the default run (CTest configuration Huge, label huge).
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "numbers/Numbers.h"
#include "tests/window/Model.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;
using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point Since) {
  return std::chrono::duration<double>(TClock::now() - Since).count();
}

// Where the list text in the box first differs from the elements' list
// (" " and then "  " and the decimal text of each), or "" when it is theirs.
// Compared in place: the box's text is never copied.
std::string ListDifference(const char* Text, size_t Size, const TDynArray<int32_t>& Values) {
  if (Size == 0 || Text[0] != ' ') return "no leading space";
  size_t At = 1;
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

TEST(LargestCount, CreateThenOperations1To3) {
  constexpr int32_t Count = 536870911;
  Application->Initialize();
  TBoxRecorder Boxes;
  std::unique_ptr<TForm1> Form = CreateShownForm();
  TForm1& F = *Form;

  input::PasteOver(F, *F.Edit1, std::to_string(Count));
  auto Start = TClock::now();
  input::Click(*F.Button1);
  Application->ProcessMessages();
  const double CreateSeconds = Seconds(Start);
  ASSERT_TRUE(Boxes.Take().empty());
  ASSERT_EQ(ElementCount, Count);
  ASSERT_EQ(Elements.Length(), Count);

  // The figures, from the elements, by this test.
  uint64_t Total = 0, Sum = 0;
  int32_t Max = Elements[0];
  size_t OutOfRange = 0;
  for (size_t I = 0; I < static_cast<size_t>(Count); ++I) {
    const int32_t V = Elements[I];
    OutOfRange += V < 0 || V > 99;
    Total += static_cast<uint64_t>(V);
    if (I % 2 == 0) {
      if (V % 3 == 0) Sum += static_cast<uint64_t>(V);
      if (V > Max) Max = V;
    }
  }
  EXPECT_EQ(OutOfRange, 0u);
  const auto* List = dynamic_cast<Fl_Input*>(static_cast<Fl_Widget*>(F.Edit2->Handle()));
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(ListDifference(List->value(), static_cast<size_t>(List->size()), Elements), "");

  double OperationSeconds[4] = {};
  for (int Item = 1; Item <= 3; ++Item) {
    input::Click(*F.RadioGroup1, Item);
    Start = TClock::now();
    input::Click(*F.Button2);
    OperationSeconds[Item] = Seconds(Start);
  }
  EXPECT_TRUE(Boxes.Take().empty());
  EXPECT_EQ(F.Edit4->Text(), Decimal(static_cast<int64_t>(Sum)));
  EXPECT_EQ(F.Edit5->Text(), Decimal(Max));
  // Total and count are below 2^53, so both are exact as doubles and their
  // quotient is rounded once.
  const std::string Mean = MeanText(static_cast<double>(Total) / Count, ExpectedSeparator());
  EXPECT_EQ(F.Edit6->Text(), Mean);
  EXPECT_EQ(ElementCount, Count);

  std::printf("largest count: %d elements, list of %d bytes; total %llu, sum %llu, max %d, mean %s; "
              "kreiraj %.1f s, operations 1, 2, 3: %.2f, %.2f, %.2f s\n",
              Count, List->size(), static_cast<unsigned long long>(Total), static_cast<unsigned long long>(Sum),
              Max, Mean.c_str(), CreateSeconds, OperationSeconds[1], OperationSeconds[2], OperationSeconds[3]);
}

}  // namespace
