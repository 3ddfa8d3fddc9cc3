// The baseline of the start benchmark: the program's window made by hand with
// plain FLTK, the same ten widgets at the same places with the same texts and
// colours, no form description, no icon, no library of ours.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>

namespace {

constexpr int FontSize = 11;

Fl_Input* Edit(int X, int Y, int W, int H) {
  auto* Input = new Fl_Input(X, Y, W, H);
  Input->textsize(FontSize);
  return Input;
}

Fl_Button* Button(int X, int Y, int W, int H, const char* Caption) {
  auto* B = new Fl_Button(X, Y, W, H, Caption);
  B->labelsize(FontSize);
  return B;
}

}  // namespace

int main(int argc, char** argv) {
  Fl_Double_Window Window(192, 114, 696, 480, "Form1");
  Window.color(fl_rgb_color(146, 152, 199));
  auto* Label = new Fl_Box(32, 24, 119, 13, "unesi broj elemenata niza");
  Label->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  Label->labelsize(FontSize);
  Edit(176, 24, 41, 21);
  Button(328, 24, 73, 25, "kreiraj");
  Edit(24, 80, 617, 21);
  auto* Group = new Fl_Group(32, 160, 553, 137, "odaberi ");
  Group->box(FL_ENGRAVED_BOX);
  Group->color(fl_rgb_color(203, 152, 231));
  Group->labelsize(FontSize);
  Group->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  const char* const Items[] = {"opadajuci redosled", "zbir deljivih sa 3 na parnim mestima",
                               "max na neparnim mestima", "srednja vrednost niza"};
  for (int I = 0; I < 4; ++I) {
    auto* Item = new Fl_Round_Button(40, 176 + I * 28, 500, 28, Items[I]);
    Item->type(FL_RADIO_BUTTON);
    Item->labelsize(FontSize);
    Item->color(Group->color());
  }
  Group->end();
  Edit(160, 184, 401, 21);
  Edit(512, 208, 49, 21);
  Edit(512, 232, 49, 21);
  Edit(512, 264, 49, 21);
  Button(48, 368, 137, 41, "radi");
  Window.end();
  Window.show(argc, argv);
  return Fl::run();
}
