// The list box as the user sees it beside the other boxes, on the screen's
// pixels at the desktop's density: the same text, caret and selection, focused
// or not, active or not, drawn pixel for pixel as in FLTK's input.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/fltk/ListInput.h"
#include "tests/forms/Form1Fixture.h"
#include "tests/forms/ListFixture.h"

namespace {

struct TLookCase {
  const char* Name;
  const char* Text;
  bool Focused;
  int Anchor, Caret;
  bool Active = true;
};

}  // namespace

TEST_F(TForm1Test, TheListBoxLooksAsTheOtherBoxesAtTheDesktopsDensity) {
  Form->Edit3->SetList(forms_test::ViewOf(" ", {1, 2}));
  auto* List = dynamic_cast<forms::TListInput*>(WidgetOf(Form->Edit3));
  auto* Input = dynamic_cast<Fl_Input*>(WidgetOf(Form->Edit4));
  ASSERT_NE(List, nullptr);
  ASSERT_NE(Input, nullptr);
  ASSERT_EQ(List->h(), Input->h());
  const TLookCase Cases[] = {
      {"unfocused", "7  42", false, 0, 0},
      {"caret at the start", "7  42", true, 0, 0},
      {"caret inside", "7  42", true, 2, 2},
      {"caret at the end", "7  42", true, 5, 5},
      {"selection", "7  42", true, 1, 4},
      {"selection backwards", "7  42", true, 4, 1},
      {"selection left behind", "7  42", false, 1, 4},
      {"inactive", "7  42", false, 0, 0, false},
      {"inactive with a selection", "7  42", false, 0, 3, false},
      {"a control character", "4\t2", true, 1, 1},
      {"a selected control character", "4\t2", true, 0, 2},
  };
  // The smaller box's rectangle, less its right edge: the same part of each.
  const int Width = Input->w() - Fl::box_dw(Input->box()) + Fl::box_dx(Input->box()), Height = Input->h();
  for (const TLookCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->Edit3->SetText(C.Text);
    Form->Edit4->SetText(C.Text);
    for (Fl_Widget* W : {static_cast<Fl_Widget*>(List), static_cast<Fl_Widget*>(Input)}) {
      if (C.Active) W->activate();
      else W->deactivate();
    }
    List->take_focus();
    List->Select(static_cast<uint64_t>(C.Anchor), static_cast<uint64_t>(C.Caret));
    Input->take_focus();
    Input->position(C.Caret, C.Anchor);
    if (C.Focused) List->take_focus();
    Settle();
    const auto Mine = PixelsIn(Window(), List->x(), List->y(), Width, Height);
    if (C.Focused) Input->take_focus();
    else Fl::focus(nullptr);
    Input->redraw();
    List->redraw();
    Settle();
    const auto Theirs = PixelsIn(Window(), Input->x(), Input->y(), Width, Height);
    size_t Differ = 0;
    while (Differ < Mine.size() && Mine[Differ] == Theirs[Differ]) ++Differ;
    EXPECT_EQ(Differ, Mine.size()) << "first difference at x " << Differ % static_cast<size_t>(Width) << ", y "
                                   << Differ / static_cast<size_t>(Width);
  }
}
