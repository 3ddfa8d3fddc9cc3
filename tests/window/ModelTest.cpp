// The reference model and the step machinery, checked against the worked
// examples of the rules and against a small window with planted faults, so that
// a divergence in the real window test means a fault in the program, and a
// fault in the program cannot hide behind the harness.
#include <gtest/gtest.h>

#include <climits>

#include "tests/fuzz/CountTextReference.h"
#include "tests/window/Model.h"
#include "tests/window/Steps.h"

namespace {

using namespace model;

// The one reference of the count text, which the model and the fuzz target share.
TEST(CountTextReference, ReadsCountTexts) {
  // An empty Value means the text must be refused.
  struct TCase {
    const char* Text;
    std::optional<int32_t> Value;
  };
  // Hexadecimal texts are expected to fill a 32-bit pattern, so $FFFFFFFF is -1 and its negation
  // is 1, while decimal 2147483648 is refused for exceeding INT32_MAX. Leading spaces are
  // accepted; trailing ones, tabs and the UTF-8 no-break space are not.
  const TCase Cases[] = {
      {"5", 5}, {"   5", 5}, {"5 ", std::nullopt}, {"007", 7}, {"0", 0}, {"-0", 0}, {"+0", 0},
      {"+5", 5}, {" -5", -5}, {"- 5", std::nullopt}, {"+-5", std::nullopt},
      {"$1F", 31}, {"0x1F", 31}, {"x1f", 31}, {"X1F", 31}, {"0X1f", 31}, {"-$1F", -31},
      {"$FFFFFFFF", -1}, {"-$FFFFFFFF", 1}, {"$80000000", INT32_MIN}, {"-$80000000", INT32_MIN},
      {"$000000001", 1}, {"$1FFFFFFFF", std::nullopt}, {"$g", std::nullopt}, {"0x1F ", std::nullopt},
      {"2147483647", INT32_MAX}, {"2147483648", std::nullopt}, {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt}, {"99999999999999999999999", std::nullopt},
      {"", std::nullopt}, {"   ", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
      {"$", std::nullopt}, {"0x", std::nullopt}, {"-$", std::nullopt}, {"\t5", std::nullopt},
      {"5\n", std::nullopt}, {"\xef\xbc\x95", std::nullopt}, {"\xc2\xa0" "5", std::nullopt},
      {"1.5", std::nullopt}, {"00x1", std::nullopt}, {"$+1", std::nullopt}};
  for (const TCase& C : Cases) EXPECT_EQ(CountTextReference::ParseInteger(C.Text), C.Value) << '"' << C.Text << '"';
}

TEST(ReferenceModel, WritesMeanTexts) {
  struct TCase {
    double Value;
    const char* Separator;
    const char* Text;
  };
  // The values sit on both sides of each switch to exponent notation. The last case has a two-byte
  // separator, so the separator must be inserted as a string; its literal is split because the
  // digit 5 would otherwise be read as part of the hex escape.
  const TCase Cases[] = {
      {1.5, ".", "1.5"}, {1.5, ",", "1,5"}, {100.0 / 3, ".", "33.3333333333333"},
      {2.0 / 3, ".", "0.666666666666667"}, {0, ".", "0"}, {49, ".", "49"}, {99, ",", "99"},
      {0.0001, ".", "0.0001"}, {0.000123, ".", "0.000123"}, {0.00001, ".", "1E-5"},
      {0.000012345, ",", "1,2345E-5"}, {1e-10, ".", "1E-10"}, {1e15, ".", "1E15"},
      {999999999999999.0, ".", "999999999999999"}, {123456789012345678.0, ".", "1.23456789012346E17"},
      {9.999999999999999, ".", "10"}, {-2.5, ".", "-2.5"}, {1234.5, "\xc2\xb7", "1234\xc2\xb7" "5"}};
  for (const TCase& C : Cases) EXPECT_EQ(MeanText(C.Value, C.Separator), C.Text) << C.Value;
}

TEST(ReferenceModel, ListsAndSums) {
  const std::vector<int32_t> Three = {7, 42, 0};
  EXPECT_EQ(List(Three), "  7  42  0");
  EXPECT_EQ(List(Three).size(), 10u);  // 3 + 4 + 3
  EXPECT_EQ(List({}), "");
  // The one int64_t value whose magnitude has no positive counterpart in the type.
  EXPECT_EQ(Decimal(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(Decimal(-5), "-5");
  // The same three numbers in two orders: at indices 0 and 2 stand first 5 and 3, then 9 and 3.
  EXPECT_EQ(SumDivisibleBy3AtEven(std::vector<int32_t>{5, 9, 3}), 3);
  EXPECT_EQ(SumDivisibleBy3AtEven(std::vector<int32_t>{9, 5, 3}), 12);
  // Exact comparison holds because both sides are the same single division of 100 by 3.
  EXPECT_EQ(Mean(std::vector<int32_t>{33, 33, 34}), 100.0 / 3);
  EXPECT_EQ(BoxText("Range check error"), "Range check error.");
  EXPECT_EQ(BoxText("done."), "done.");
}

// Drives the model by hand through the worked examples of the window's rules.
class ModelScenario : public ::testing::Test {
 protected:
  TModel Model{"."};
  // The number goes into both Box and Item, and Step reads the one its kind needs. Way stays
  // Direct, so texts are kept whole.
  TExpectation Do(TStepKind Kind, int BoxOrItem = 1, std::string Text = "") {
    TStep S;
    S.Kind = Kind;
    S.Box = BoxOrItem;
    S.Item = BoxOrItem;
    S.Text = std::move(Text);
    return Model.Step(S);
  }
  // Returns a reference into the model, so each call shows the state after the latest step.
  const std::string& Edit(int I) { return Model.Screen().Edit[I]; }
};

// On an empty array sorting writes an empty list and the sum writes "0", but maximum and mean give
// an error box. Edit6 still holding "kept" at the end shows that a failed mean writes nothing.
TEST_F(ModelScenario, RunBeforeAnyCreate) {
  Do(TStepKind::SetText, 6, "kept");
  Do(TStepKind::Run);  // no item: nothing
  EXPECT_EQ(Edit(6), "kept");
  Do(TStepKind::Select, 0);
  EXPECT_FALSE(Do(TStepKind::Run).ErrorBox);
  EXPECT_EQ(Edit(3), "");
  Do(TStepKind::Select, 1);
  Do(TStepKind::Run);
  EXPECT_EQ(Edit(4), "0");
  Do(TStepKind::Select, 2);
  // An optional without a value is unequal to the text, so this also fails when no box is
  // expected.
  EXPECT_EQ(Do(TStepKind::Run).ErrorBox, "Range check error.");
  Do(TStepKind::Select, 3);
  EXPECT_EQ(Do(TStepKind::Run).ErrorBox, "Invalid floating point operation.");
  EXPECT_EQ(Edit(6), "kept");
}

TEST_F(ModelScenario, APasteKeepsItsFirstLineASetTextAll) {
  for (const TWay Way : {TWay::Direct, TWay::Events}) {
    TStep S;
    S.Kind = TStepKind::SetText;
    S.Text = " 5\t\r\n6\n";
    S.Way = Way;
    Model.Step(S);
    EXPECT_EQ(Edit(1), Way == TWay::Events ? " 5\t" : " 5\t\r\n6\n");
    // A carriage return alone must end a paste as well, not just the CR LF pair above.
    S.Text = "7\r8";
    Model.Step(S);
    EXPECT_EQ(Edit(1), Way == TWay::Events ? "7" : "7\r8");
  }
}

TEST_F(ModelScenario, SortedArrayFeedsLaterOperations) {
  Do(TStepKind::SetText, 1, "3");
  // Step has only announced the count here; the array and Edit2 change with Adopt.
  ASSERT_EQ(Do(TStepKind::Create).NewCount, 3);
  Model.Adopt({5, 9, 3});
  EXPECT_EQ(Edit(2), "   5  9  3");
  Do(TStepKind::Select, 1);
  Do(TStepKind::Run);
  EXPECT_EQ(Edit(4), "3");
  Do(TStepKind::Select, 2);
  Do(TStepKind::Run);
  // The 9 stands at index 1 and is skipped, leaving the larger of 5 and 3. After the sort below it
  // moves to index 0, so the maximum becomes 9 and the sum 9 + 3 = 12.
  EXPECT_EQ(Edit(5), "5");
  Do(TStepKind::Select, 0);
  Do(TStepKind::Run);
  EXPECT_EQ(Edit(3), "  9  5  3");
  EXPECT_EQ(Edit(2), "   5  9  3");
  Do(TStepKind::Select, 1);
  Do(TStepKind::Run);
  EXPECT_EQ(Edit(4), "12");
  Do(TStepKind::Select, 2);
  Do(TStepKind::Run);
  EXPECT_EQ(Edit(5), "9");
  // A refused count keeps the array and every box.
  Do(TStepKind::SetText, 1, "5 ");
  EXPECT_EQ(Do(TStepKind::Create).ErrorBox, "'5 ' is not a valid integer value.");
  // This is a valid integer, -1, so the refusal must come from the range and not from the
  // conversion.
  Do(TStepKind::SetText, 1, "$FFFFFFFF");
  EXPECT_EQ(Do(TStepKind::Create).ErrorBox, "Range check error.");
  Do(TStepKind::SetText, 1, "536870912");
  EXPECT_EQ(Do(TStepKind::Create).ErrorBox, "Range check error.");
  EXPECT_EQ(Edit(2), "   5  9  3");
  EXPECT_EQ(Model.Screen().Elements, (std::vector<int32_t>{9, 5, 3}));
  Do(TStepKind::SetText, 1, "0");
  // Zero is a successful count, so Adopt still follows, with an empty array.
  ASSERT_EQ(Do(TStepKind::Create).NewCount, 0);
  Model.Adopt({});
  EXPECT_EQ(Edit(2), " ");
  EXPECT_EQ(Edit(3), "  9  5  3");  // results of the previous array stay
}

// A small window written plainly, with faults that can be planted, standing in
// for the program to show that Replay sees faults and Shrink narrows them.
class TPlantedFaults : public TSystem {
 public:
  bool PrefillEdit2 = false;  // writes the leading space before the count is read
  bool MaxLooksAtOdd = false;  // takes index 1 into the maximum
  explicit TPlantedFaults(uint64_t Seed) : Rng_(Seed) {}

  // The generator and the fault switches survive a reset, so replaying the same steps draws
  // different numbers.
  void Reset() override {
    Screen_ = {};
    Boxes_.clear();
  }
  void Apply(const TStep& S) override {
    auto& E = Screen_.Elements;
    switch (S.Kind) {
      case TStepKind::SetText: Screen_.Edit[S.Box] = TextSetBy(S); break;
      case TStepKind::AppendText: Screen_.Edit[S.Box] += S.Text; break;
      case TStepKind::Select: Screen_.ItemIndex = S.Item; break;
      case TStepKind::Create: {
        // A successful "kreiraj" overwrites this space with the list, so the fault shows only when
        // the count is refused and Edit2 should have kept its text.
        if (PrefillEdit2) Screen_.Edit[2] = " ";
        const auto Count = CountTextReference::ParseInteger(Screen_.Edit[1]);
        // Both refusals return before the array is resized, which keeps the old elements.
        if (!Count) return Box("'" + Screen_.Edit[1] + "' is not a valid integer value.");
        if (*Count < 0 || *Count > CountTextReference::MaxCount) return Box("Range check error.");
        E.resize(*Count);
        for (auto& V : E) V = static_cast<int32_t>(Rng_() % 100);
        Screen_.Edit[2] = " " + List(E);
        break;
      }
      case TStepKind::Run:
        if (Screen_.ItemIndex == 0) {
          // Exchange sort into descending order, separate from the model's std::sort. Writing I +
          // 1 < size avoids the unsigned wraparound that size - 1 would give for an empty array.
          // Its cost grows with the square of the count.
          for (size_t I = 0; I + 1 < E.size(); ++I)
            for (size_t J = I + 1; J < E.size(); ++J)
              if (E[J] > E[I]) std::swap(E[I], E[J]);
          Screen_.Edit[3] = List(E);
        } else if (Screen_.ItemIndex == 1) {
          Screen_.Edit[4] = Decimal(SumDivisibleBy3AtEven(E));
        } else if (Screen_.ItemIndex == 2) {
          if (E.empty()) return Box("Range check error.");
          int32_t Max = E[0];
          // With the fault planted, 5, 9, 3 gives 9 instead of 5. A sorted array hides it, since
          // its largest element is already at index 0.
          for (size_t I = 1; I < E.size(); ++I)
            if ((I % 2 == 0 || MaxLooksAtOdd) && E[I] > Max) Max = E[I];
          Screen_.Edit[5] = Decimal(Max);
        } else if (Screen_.ItemIndex == 3) {
          if (E.empty()) return Box("Invalid floating point operation.");
          // The separator is fixed here, so Replay must be given "." as well.
          Screen_.Edit[6] = MeanText(Mean(E), ".");
        }
        break;
    }
  }
  TObservation Observe() override {
    TObservation O;
    O.Edit = Screen_.Edit;
    O.ItemIndex = Screen_.ItemIndex;
    O.ElementCount = static_cast<int64_t>(Screen_.Elements.size());
    O.Elements = Screen_.Elements;
    // Hands over the boxes gathered since the last observation, so each is reported once. The
    // clear that follows puts the moved-from vector into a known empty state.
    O.ErrorBoxes = std::move(Boxes_);
    Boxes_.clear();
    return O;
  }

 private:
  void Box(std::string Text) { Boxes_.push_back(std::move(Text)); }
  std::mt19937_64 Rng_;
  TScreen Screen_;
  std::vector<std::string> Boxes_;
};

TEST(StepReplay, RandomCountsStaySmall) {
  // Every kind of count text comes up, and no "kreiraj" asks for a huge array,
  // not even after digits typed one by one.
  std::mt19937_64 Rng(5);
  int Valid = 0, Refused = 0;
  for (int I = 0; I < 100000; ++I) {
    const auto Count = CountTextReference::ParseInteger(RandomCountText(Rng));
    // The conditional picks which counter is incremented; negative and too large numbers count as
    // refused along with unreadable texts.
    ++(Count && *Count >= 0 && *Count <= CountTextReference::MaxCount ? Valid : Refused);
  }
  EXPECT_GT(Valid, 25000);
  EXPECT_GT(Refused, 25000);
  const std::vector<TStep> Steps = RandomSteps(Rng, 200000);
  // The lower bound proves that large counts do occur, so the upper bound is not met merely by
  // small ones.
  EXPECT_GT(LargestCreate(Steps), 10000);
  EXPECT_LE(LargestCreate(Steps), 40000);
  EXPECT_LE(LargestCreate(RandomSteps(Rng, 200000, /*LargeCounts=*/false)), 2000);
}

TEST(StepReplay, SoundWindowNeverDiverges) {
  std::mt19937_64 Rng(20261222);
  TPlantedFaults Window(1);
  // Without large counts a "kreiraj" stays within the 2000 checked above, which limits the work of
  // the window's quadratic sort.
  const auto Steps = RandomSteps(Rng, 3000, /*LargeCounts=*/false);
  const auto D = Replay(Window, Steps, ".");
  // The message is evaluated only when the expectation fails, so D is not dereferenced while
  // empty.
  EXPECT_FALSE(D) << Describe(*D);
}

TEST(StepReplay, FindsAndShrinksPlantedFaults) {
  struct TCase {
    bool PrefillEdit2, MaxLooksAtOdd;
    const char* What;
    size_t MaxSteps;
  };
  // The Edit2 fault can show with a lone "kreiraj" on an empty Edit1. The Edit5 fault needs a
  // count, "kreiraj", item 2 and "radi", so its limit of 6 leaves two steps to spare.
  const TCase Cases[] = {{true, false, "Edit2", 2}, {false, true, "Edit5", 6}};
  for (const TCase& C : Cases) {
    std::mt19937_64 Rng(7);
    TPlantedFaults Window(11);
    Window.PrefillEdit2 = C.PrefillEdit2;
    Window.MaxLooksAtOdd = C.MaxLooksAtOdd;
    const auto Steps = RandomSteps(Rng, 1000, /*LargeCounts=*/false);
    const auto D = Replay(Window, Steps, ".");
    ASSERT_TRUE(D) << C.What;
    // The divergence must name the box the fault writes to, not just any difference.
    EXPECT_EQ(D->What, C.What);
    const auto Short = Shrink(Window, Steps, *D, ".");
    EXPECT_LE(Short.size(), C.MaxSteps) << C.What;
    EXPECT_GE(Short.size(), 1u);
    // The short list shows the fault again (the drawn numbers may need a few runs).
    bool Shown = false;
    // Reset does not reseed the window, so each try draws anew. With two elements the second
    // exceeds the first in about 49.5% of draws, so twenty misses in a row have a chance near one
    // in a million.
    for (int Try = 0; Try < 20 && !Shown; ++Try) Shown = Replay(Window, Short, ".").has_value();
    EXPECT_TRUE(Shown) << C.What;
  }
}

}  // namespace
