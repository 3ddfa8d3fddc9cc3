// Undo and redo in the edit boxes, by their keys: a typed run, a paste, a cut and
// a deletion are one step each; the program's own writes start a new history;
// each box has its own; the history's memory stays within its bound.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <string>
#include <vector>

#include "platform/forms/fltk/EditTesting.h"
#include "tests/forms/Form1Fixture.h"

namespace {

Fl_Input* InputOf(TEdit* Edit) { return static_cast<Fl_Input*>(WidgetOf(Edit)); }

void PasteFromThisProgram(const std::string& Text) {
  Fl::copy(Text.data(), static_cast<int>(Text.size()), 1);
  PressKey("v", mkCtrl);
}

// The texts the box shows after each press of a key, until it shows no change
// (or Limit presses).
std::vector<std::string> TextsAfterEach(TEdit* Edit, const char* Key, unsigned Mods, int Limit = 10) {
  std::vector<std::string> Seen;
  for (int I = 0; I < Limit; ++I) {
    const std::string Before = Edit->Text();
    PressKey(Key, Mods);
    if (Edit->Text() == Before) break;
    Seen.push_back(Edit->Text());
  }
  return Seen;
}

using TTexts = std::vector<std::string>;

}  // namespace

TEST_F(TForm1Test, UndoAndRedoGoStepByStepOverTypingPasteCutAndDeletion) {
  TypeText("1 2");                                   // a typed run: one step
  PasteFromThisProgram("34");                        // "1 234"
  PressKey("Left", mkShift), PressKey("Left", mkShift);
  PressKey("x", mkCtrl);                             // "1 2"
  TypeText("5");                                     // "1 25"
  PressKey("Home", mkShift);
  PressKey("Delete");                                // ""
  ASSERT_EQ(Form->Edit1->Text(), "");
  EXPECT_EQ(TextsAfterEach(Form->Edit1, "z", mkCtrl), (TTexts{"1 25", "1 2", "1 234", "1 2", ""}));
  EXPECT_EQ(TextsAfterEach(Form->Edit1, "z", mkCtrl | mkShift, 2), (TTexts{"1 2", "1 234"}));
  EXPECT_EQ(TextsAfterEach(Form->Edit1, "y", mkCtrl), (TTexts{"1 2", "1 25", ""}));
  // An undo shows what came back selected.
  PressKey("z", mkCtrl);
  EXPECT_EQ(InputOf(Form->Edit1)->mark(), 0);
  EXPECT_EQ(InputOf(Form->Edit1)->position(), 4);
}

TEST_F(TForm1Test, TypedRunsEndWhereTheCaretMovesAndBackspaceRunsAreOneStep) {
  TypeText("12");
  PressKey("Left");
  TypeText("3");  // "132"
  EXPECT_EQ(TextsAfterEach(Form->Edit1, "z", mkCtrl), (TTexts{"12", ""}));
  Form->Edit1->SetText("");
  TypeText("123");
  PressKey("BackSpace"), PressKey("BackSpace");
  ASSERT_EQ(Form->Edit1->Text(), "1");
  EXPECT_EQ(TextsAfterEach(Form->Edit1, "z", mkCtrl), (TTexts{"123", ""}));
  // Ctrl+BackSpace: a word at a time, each a step of its own.
  Form->Edit1->SetText("");
  TypeText("12 34");
  PressKey("BackSpace", mkCtrl);
  ASSERT_EQ(Form->Edit1->Text(), "12 ");
  EXPECT_EQ(TextsAfterEach(Form->Edit1, "z", mkCtrl), (TTexts{"12 34", ""}));
}

TEST_F(TForm1Test, TheProgramsOwnWritesStartANewHistory) {
  TypeText("7");
  Form->Edit1->SetText("abc");
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit1->Text(), "abc");

  // "kreiraj" writes the list into Edit2 over what was typed there.
  Click(WidgetOf(Form->Edit2));
  TypeText("55");
  Kreiraj("3");
  const std::string List = Form->Edit2->Text();
  ASSERT_NE(List, "55");
  Click(WidgetOf(Form->Edit2));
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit2->Text(), List);
  // Edit1's own typing after the program emptied it is still undone.
  Click(WidgetOf(Form->Edit1));
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit1->Text(), "");
}

TEST_F(TForm1Test, EachBoxHasAHistoryOfItsOwn) {
  TypeText("1");
  Click(WidgetOf(Form->Edit2));
  TypeText("2");
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit2->Text(), "");
  EXPECT_EQ(Form->Edit1->Text(), "1");
  Click(WidgetOf(Form->Edit1));
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit1->Text(), "");
}

TEST_F(TForm1Test, ALargePasteCanBeUndoneAndRedone) {
  // A list of about ten million elements, as "kreiraj" makes it.
  std::string List;
  while (List.size() < (39u << 20)) List += "  47  3  85";
  TypeText("12");
  PasteFromThisProgram(List);
  ASSERT_EQ(Form->Edit1->Text().size(), List.size() + 2);
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit1->Text(), "12");
  PressKey("y", mkCtrl);
  EXPECT_TRUE(Form->Edit1->Text() == "12" + List);
  EXPECT_LE(EditHistoryBytes(*Form->Edit1), size_t{64} << 20);
  Fl::copy("", 0, 1);
}

TEST_F(TForm1Test, TheHistoryHoldsAtMostItsBound) {
  constexpr size_t Bound = 1 << 20;
  SetEditHistoryBound(*Form->Edit1, Bound);
  TypeText("ab");
  // A paste larger than the bound: its step holds only what it replaced.
  PasteFromThisProgram(std::string(3 * Bound, '7'));
  EXPECT_LE(EditHistoryBytes(*Form->Edit1), Bound);
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit1->Text(), "ab");
  EXPECT_LE(EditHistoryBytes(*Form->Edit1), Bound) << "the undone paste is more than the bound: not kept";
  // Ten pastes, each over all of the one before: the newest steps stay.
  std::vector<std::string> Texts;
  for (char C = '0'; C <= '9'; ++C) {
    Texts.push_back(Form->Edit1->Text());
    PressKey("a", mkCtrl);
    PasteFromThisProgram(std::string(300 << 10, C));
    EXPECT_LE(EditHistoryBytes(*Form->Edit1), Bound);
  }
  PressKey("z", mkCtrl);
  EXPECT_TRUE(Form->Edit1->Text() == Texts[9]);
  PressKey("z", mkCtrl);
  EXPECT_TRUE(Form->Edit1->Text() == Texts[8]);
  EXPECT_LE(EditHistoryBytes(*Form->Edit1), Bound);
  Fl::copy("", 0, 1);
}
