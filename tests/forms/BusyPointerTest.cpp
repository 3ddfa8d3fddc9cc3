// The busy pointer: while a click's work covers a million elements or more, the
// pointer over the window shows the busy shape from the start of the work until
// its result is drawn and its own shape after, also when the work ends in an
// error box; shorter work leaves the pointer alone. The shape is read from the X
// server (XFixes).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "tests/forms/Form1Fixture.h"

namespace {

using TShapes = std::vector<unsigned long>;

class TBusyPointerTest : public TForm1Test {
 protected:
  void SetUp() override {
    TForm1Test::SetUp();
    // The pointer rests on the button it will press, so that only the work
    // changes its shape; the busy shape is the toolkit's wait cursor.
    MovePointerTo(WidgetOf(Form->Button1));
    Normal = PointerShape();
    PointerShapeChanges();
    Window()->cursor(FL_CURSOR_WAIT);
    const TShapes Shown = PointerShapeChanges();
    ASSERT_FALSE(Shown.empty());
    Busy = Shown.front();
    Window()->cursor(FL_CURSOR_DEFAULT);
    ASSERT_EQ(PointerShape(), Normal);
    ASSERT_NE(Busy, Normal);
    PointerShapeChanges();
  }
  // The shapes of one busy spell: the busy shape (and its later frames, where
  // the cursor theme animates it), then the normal shape, once.
  ::testing::AssertionResult OneBusySpell(const TShapes& Seen) const {
    const bool Spell = Seen.size() >= 2 && Seen.front() == Busy && Seen.back() == Normal &&
                       std::count(Seen.begin(), Seen.end(), Normal) == 1;
    if (Spell) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shapes " << ::testing::PrintToString(Seen) << ", busy "
                                         << Busy << ", normal " << Normal;
  }
  // Presses a button where the pointer already is and gives the shapes the
  // pointer took while the press was handled.
  TShapes Press(TButton* Button) {
    MovePointerTo(WidgetOf(Button));
    PointerShapeChanges();
    Click(WidgetOf(Button));
    return PointerShapeChanges();
  }

  unsigned long Normal = 0, Busy = 0;
};

}  // namespace

TEST_F(TBusyPointerTest, KreirajOfAMillionOrMoreShowsTheBusyShapeUntilItsListIsShown) {
  const struct {
    const char* Count;
    bool Long;
  } Cases[] = {
      {"1000000", true},
      {"999999", false},
      {"$F4240", true},  // a million in hexadecimal
      {"5", false},
      {"0", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Count);
    Form->Edit1->SetText(Case.Count);
    const TShapes Seen = Press(Form->Button1);
    if (Case.Long) EXPECT_TRUE(OneBusySpell(Seen));
    else EXPECT_EQ(Seen, TShapes{});
    EXPECT_EQ(PointerShape(), Normal);
    EXPECT_EQ(ElementCount, StrToInt(Case.Count));
  }
}

TEST_F(TBusyPointerTest, RadiOnAMillionElementsShowsTheBusyShape) {
  Form->Edit1->SetText("1000000");
  Press(Form->Button1);
  ASSERT_EQ(ElementCount, 1000000);
  for (int Item = 1; Item <= 3; ++Item) {
    SCOPED_TRACE(Item);
    ClickItem(Item);
    ASSERT_EQ(Form->RadioGroup1->ItemIndex(), Item);
    EXPECT_TRUE(OneBusySpell(Press(Form->Button2)));
    EXPECT_NE(ResultBox(Item)->Text(), "");
    EXPECT_EQ(PointerShape(), Normal);
  }
}

TEST_F(TBusyPointerTest, ShortRadiAndRadiWithoutAnItemLeaveThePointerAlone) {
  Form->Edit1->SetText("999999");
  Press(Form->Button1);
  EXPECT_EQ(Press(Form->Button2), TShapes{}) << "no item selected: no work";
  ClickItem(2);
  EXPECT_EQ(Press(Form->Button2), TShapes{});
  EXPECT_NE(Form->Edit5->Text(), "");
}

TEST_F(TBusyPointerTest, WorkThatEndsInAnErrorBoxGivesThePointerBackBeforeTheBox) {
  const struct {
    const char* Count;
    bool Long;
  } Cases[] = {
      {"536870912", true},   // a count that large, beyond the largest array
      {"1000000x", false},   // no count at all: nothing long was started
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Count);
    int Boxes = 0;
    TShapes AtBox;
    unsigned long ShownAtBox = 0;
    SetErrorBoxWatcher([&](TErrorBoxView& Box) {
      ++Boxes;
      AtBox = PointerShapeChanges();
      ShownAtBox = PointerShape();
      Box.Close();
    });
    Form->Edit1->SetText(Case.Count);
    const TShapes After = Press(Form->Button1);
    SetErrorBoxWatcher({});
    ASSERT_EQ(Boxes, 1);
    if (Case.Long) EXPECT_TRUE(OneBusySpell(AtBox));
    else EXPECT_EQ(AtBox, TShapes{});
    EXPECT_EQ(ShownAtBox, Normal);
    EXPECT_EQ(After, TShapes{}) << "the box leaves the pointer as it was";
  }
}
