// What FLTK's input gives the edit box and must keep: a double-click selects a
// word, a triple-click all, a middle click pastes the primary selection, Shift
// with the arrows, Home and End selects.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <string>
#include <utility>

#include "tests/forms/Form1Fixture.h"

namespace {

Fl_Input* InputOf(TEdit* Edit) { return static_cast<Fl_Input*>(WidgetOf(Edit)); }

// The selection as (from, to).
std::pair<int, int> Selection(TEdit* Edit) {
  const Fl_Input* In = InputOf(Edit);
  return {std::min(In->position(), In->mark()), std::max(In->position(), In->mark())};
}

// A point inside the Byte-th byte of the box's text, in window coordinates.
void PointAt(TEdit* Edit, int Byte, int& X, int& Y) {
  Fl_Input* In = InputOf(Edit);
  X = In->x() + Fl::box_dx(In->box()) + 3 + TextWidth(In->textfont(), In->textsize(), In->value(), Byte) +
      TextWidth(In->textfont(), In->textsize(), In->value() + Byte, 1) / 2;
  Y = In->y() + In->h() / 2;
}

}  // namespace

TEST_F(TForm1Test, DoubleClickSelectsAWordAndTripleClickAll) {
  Form->Edit2->SetText("12 345 6");
  int X = 0, Y = 0;
  PointAt(Form->Edit2, 4, X, Y);
  ClickAt(Window(), X, Y, 1, 2);
  EXPECT_EQ(Selection(Form->Edit2), std::make_pair(3, 6));
  Click(WidgetOf(Form->Edit1));  // elsewhere, so that the next clicks count anew
  ClickAt(Window(), X, Y, 1, 3);
  EXPECT_EQ(Selection(Form->Edit2), std::make_pair(0, 8));
}

TEST_F(TForm1Test, MiddleClickPastesThePrimarySelection) {
  Form->Edit2->SetText("12");
  PrimaryFromAnotherProgram("  77 ");
  Fl_Widget* Box = WidgetOf(Form->Edit2);
  ClickAt(Window(), Box->x() + Box->w() - 10, Box->y() + Box->h() / 2, 2);
  PumpUntil([&] { return Form->Edit2->Text() != "12"; }, 5);
  EXPECT_EQ(Form->Edit2->Text(), "12  77 ");
  PressKey("z", mkCtrl);
  EXPECT_EQ(Form->Edit2->Text(), "12") << "one step of the history";
}

TEST_F(TForm1Test, ShiftWithArrowsHomeAndEndSelects) {
  TypeText("12345");
  const struct {
    const char* Key;
    unsigned Mods;
    std::pair<int, int> Selected;
  } Steps[] = {
      {"Home", mkNone, {0, 0}},   {"Right", mkShift, {0, 1}}, {"Right", mkShift, {0, 2}},
      {"End", mkShift, {0, 5}},   {"Left", mkShift, {0, 4}},  {"End", mkNone, {5, 5}},
      {"Home", mkShift, {0, 5}},  {"End", mkNone, {5, 5}},    {"Left", mkShift, {4, 5}},
  };
  for (const auto& S : Steps) {
    SCOPED_TRACE(std::string(S.Mods == mkShift ? "Shift+" : "") + S.Key);
    PressKey(S.Key, S.Mods);
    EXPECT_EQ(Selection(Form->Edit1), S.Selected);
  }
  EXPECT_EQ(Form->Edit1->Text(), "12345");
}
