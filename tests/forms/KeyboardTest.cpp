// The keyboard: the focus starts in Edit1, Tab and Shift+Tab follow the tab
// order, the space bar presses a focused button, arrows move among the radio
// items only, and Escape leaves the window open.
#include <FL/Fl.H>

#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "tests/forms/Form1Fixture.h"

namespace {

// Gives the control's name instead of its pointer, so a failed check prints which control had the
// focus, or "(none)" if there was none.
std::string Focused(const TForm& Form) {
  TControl* C = Form.ActiveControl();
  return C != nullptr ? C->Name : "(none)";
}

}  // namespace

TEST_F(TForm1Test, FocusStartsInEdit1) {
  EXPECT_EQ(Focused(*Form), "Edit1");
  // The form's record of its active control and FLTK's own focus are separate, and typed keys need
  // both to agree.
  EXPECT_EQ(Fl::focus(), WidgetOf(Form->Edit1));
  TypeText("42");
  EXPECT_EQ(Form->Edit1->Text(), "42");
}

TEST_F(TForm1Test, TabAndShiftTabFollowTheTabOrderAndWrap) {
  // Starts after Edit1 and ends with it, so nine presses make one full circle. Label1 has no tab
  // order and is left out.
  const std::vector<std::string> Forward = {"Button1", "Edit2", "RadioGroup1", "Edit3", "Edit4",
                                            "Edit5",   "Edit6", "Button2",     "Edit1"};
  ASSERT_EQ(Focused(*Form), "Edit1");
  for (const std::string& Next : Forward) {
    PressKey("Tab");
    EXPECT_EQ(Focused(*Form), Next);
  }
  // Skips the last entry, Edit1, because the focus is already there. Eight presses lead from
  // Button2 back to Button1, the ninth below returns to Edit1 and the tenth wraps to Button2
  // again.
  for (auto It = Forward.rbegin() + 1; It != Forward.rend(); ++It) {
    PressKey("Tab", mkShift);
    EXPECT_EQ(Focused(*Form), *It);
  }
  PressKey("Tab", mkShift);
  EXPECT_EQ(Focused(*Form), "Edit1");
  PressKey("Tab", mkShift);
  EXPECT_EQ(Focused(*Form), "Button2") << "Shift+Tab wraps too";
}

TEST_F(TForm1Test, SpacePressesTheFocusedButton) {
  TypeText("4");
  PressKey("Tab");
  ASSERT_EQ(Focused(*Form), "Button1");
  PressKey("space");
  EXPECT_EQ(ElementCount, 4);
  EXPECT_EQ(Form->Edit2->Text(), " " + ListText(Elements));

  ClickItem(2);
  ASSERT_EQ(Focused(*Form), "RadioGroup1");
  // The click put the focus in RadioGroup1, and from there the five presses pass Edit3, Edit4,
  // Edit5 and Edit6 to reach Button2.
  for (int I = 0; I < 5; ++I) PressKey("Tab");
  ASSERT_EQ(Focused(*Form), "Button2");
  PressKey("space");
  // Edit5 is the result box of item 2, the item clicked above.
  EXPECT_EQ(Form->Edit5->Text(), IntToStr(MaxAtEvenIndices()));
  EXPECT_EQ(Focused(*Form), "Button2");
}

// Enter presses a focused button as space does; in an edit box it does nothing.
TEST_F(TForm1Test, EnterPressesTheFocusedButtonOnly) {
  TypeText("6");
  PressKey("Return");
  EXPECT_EQ(Form->Edit2->Text(), "") << "Enter in Edit1 pressed nothing";
  PressKey("Tab");
  ASSERT_EQ(Focused(*Form), "Button1");
  PressKey("Return");
  EXPECT_EQ(ElementCount, 6);
  EXPECT_EQ(Form->Edit2->Text(), " " + ListText(Elements));
  const std::string First = Form->Edit2->Text();
  PressKey("KP_Enter");
  // Passes if at least one of the six newly drawn numbers differs from the previous list.
  EXPECT_NE(Form->Edit2->Text(), First) << "keypad Enter made no new list";
  EXPECT_EQ(Form->Edit2->Text(), " " + ListText(Elements));
}

TEST_F(TForm1Test, ArrowsMoveAmongTheRadioItems) {
  for (int I = 0; I < 3; ++I) PressKey("Tab");
  ASSERT_EQ(Focused(*Form), "RadioGroup1");
  // Tab reaches the group with no item chosen, and the first Down is expected to choose item 1,
  // not item 0. The steps also cover both wraps, from 3 down to 0 and from 0 up to 3, and Left and
  // Right acting as Up and Down.
  const struct {
    const char* Key;
    int Item;
  } Steps[] = {{"Down", 1}, {"Down", 2}, {"Down", 3}, {"Down", 0}, {"Up", 3},
               {"Up", 2},   {"Left", 1}, {"Right", 2}};
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.Key);
    PressKey(Step.Key);
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), Step.Item);
    // FLTK's focus sits on the item's own widget, while the form still reports the whole group as
    // its active control.
    EXPECT_EQ(Fl::focus(), ItemWidget(Step.Item));
    EXPECT_EQ(Focused(*Form), "RadioGroup1");
  }
}

TEST_F(TForm1Test, ArrowsDoNotMoveTheFocusBetweenControls) {
  for (const char* Control : {"Edit1", "Button1"}) {
    SCOPED_TRACE(Control);
    // The limit of ten presses is more than the nine stops of the tab circle, so a control that
    // never gets the focus fails the check below instead of looping forever.
    for (int I = 0; I < 10 && Focused(*Form) != Control; ++I) PressKey("Tab");
    ASSERT_EQ(Focused(*Form), Control);
    for (const char* Key : {"Down", "Right", "Up", "Left"}) {
      PressKey(Key);
      EXPECT_EQ(Focused(*Form), Control) << Key;
    }
  }
  EXPECT_EQ(Form->RadioGroup1->ItemIndex(), -1);
}

TEST_F(TForm1Test, EscapeLeavesTheWindowOpen) {
  for (int I = 0; I < 2; ++I) {  // in an edit box, then on a button
    PressKey("Escape");
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(WaitOnScreen(Window()));
    PressKey("Tab");
  }
  // Two Tabs have moved the focus from Edit1 past Button1, so the typed digit lands in Edit2.
  TypeText("1");
  EXPECT_EQ(Form->Edit2->Text(), "1") << "the window still takes the keyboard";
}
