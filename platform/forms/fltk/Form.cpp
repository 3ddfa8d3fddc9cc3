// TForm: the window that holds the controls, its keyboard and its frame.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/forms/fltk/Internal.h"
#include "platform/forms/x11/X11.h"
#include "platform/forms/x11/X11Drawing.h"

namespace {

class TFormWindow : public Fl_Double_Window {
 public:
  explicit TFormWindow(TForm* Form) : Fl_Double_Window(0, 0, 1, 1), Form_(Form) {
    end();
    callback(Closing, this);
    resizable(this);  // the window itself: FLTK then lets the user resize it
  }
  void resize(int X, int Y, int W, int H) override {
    // Beyond what X draws, the window is taken back to the largest it draws.
    const bool Over = W > forms::LargestWindowSide || H > forms::LargestWindowSide;
    W = std::min(W, forms::LargestWindowSide), H = std::min(H, forms::LargestWindowSide);
    const bool Resized = W != w() || H != h();
    Fl_Double_Window::resize(X, Y, W, H);
    if (Over) forms::ResizeOnScreen(*this);
    if (Resized && shown()) forms::RenewBackBuffer(*this);
    // FLTK stretches the children with a resizable window (and fixes the size
    // of one that is not); controls keep their place and size from the top-left.
    for (TControl* C : Form_->Controls()) C->SetBounds(C->Left(), C->Top(), C->Width(), C->Height());
  }
  void draw() override {
    // Of a window larger than the screens, only the part on them is drawn:
    // filling a window of 32,767 pixels a side (into its back buffer) takes the
    // server seconds, and the window answers nothing meanwhile. What a move
    // uncovers comes as an exposure, and is drawn then.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    for (int I = 0; I < Fl::screen_count(); ++I) {
      int X, Y, W, H;
      Fl::screen_xywh(X, Y, W, H, I);
      Left = std::min(Left, X), Top = std::min(Top, Y);
      Right = std::max(Right, X + W), Bottom = std::max(Bottom, Y + H);
    }
    Partial_ = w() > Right - Left || h() > Bottom - Top;
    if (!Partial_) return Fl_Double_Window::draw();
    fl_push_clip(Left - x(), Top - y(), Right - Left, Bottom - Top);
    Fl_Double_Window::draw();
    fl_pop_clip();
  }
  void flush() override {
    // Without the double-buffer extension FLTK shows an exposed part from its
    // back buffer, which holds only what was on the screens: drawn first.
    if (Partial_ && damage() == FL_DAMAGE_EXPOSE) clear_damage(FL_DAMAGE_ALL);
    Fl_Double_Window::flush();
  }
  int handle(int Event) override {
    if (Event == FL_KEYBOARD) {
      const int Key = Fl::event_key();
      const int State = Fl::event_state();
      if (Key == FL_Tab && (State & (FL_CTRL | FL_ALT | FL_META)) == 0) {
        Form_->SelectNext((State & FL_SHIFT) == 0);
        return 1;
      }
      // Enter is the focused control's (a button is pressed, as space does);
      // FLTK would move the focus on.
      if ((Key == FL_Enter || Key == FL_KP_Enter) && (State & (FL_CTRL | FL_ALT | FL_META)) == 0) {
        if (TControl* Focused = Form_->ActiveControl()) Focused->EnterPressed();
        return 1;
      }
      // Arrows move among radio items only (the group took them already),
      // never from control to control.
      if (Key == FL_Left || Key == FL_Right || Key == FL_Up || Key == FL_Down) return 1;
    }
    return Fl_Double_Window::handle(Event);
  }

 private:
  // The window closes only when the user closes it, not on Escape.
  static void Closing(Fl_Widget* W, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    W->hide();
  }
  TForm* Form_;
  bool Partial_ = false;  // drawn last only where it was on the screens
};

TFormWindow& WindowOf(const TForm& Form) { return forms::WidgetAs<TFormWindow>(Form); }

}  // namespace

TForm::TForm(TComponent* Owner) : TControl(Owner) {
  Handle_ = forms::MakeWidget<TFormWindow>(this);
  Width_ = 1, Height_ = 1;
  ApplyColor();
  ApplyFont();
}

TForm::~TForm() {
  Fl::remove_timeout(FitFrame, this);
  // The controls go before the window that holds their widgets.
  DestroyComponents();
  Controls_.clear();
}

void TForm::ApplyBounds() {
  auto& Window = WindowOf(*this);
  // The position is on the screen and stays as designed; the size scales.
  Window.resize(Left_, Top_, std::max(1, Scaled(Width_)), std::max(1, Scaled(Height_)));
  Window.size_range(1, 1, forms::LargestWindowSide, forms::LargestWindowSide);
}

void TForm::ApplyColor() {
  TControl::ApplyColor();
  PassColorToControls();
}

void TForm::ApplyFont() {
  TControl::ApplyFont();
  for (TControl* C : Controls_) C->SetFont(Font_);
}

void TForm::InsertControl(TControl* Control) {
  Controls_.push_back(Control);
  WindowOf(*this).add(forms::WidgetOf(*Control));
}

// The designed size is the outer size: once the window manager has framed
// the window, the client area gives up what the frame takes.
void TForm::FitFrame(void* Data) {
  auto* Form = static_cast<TForm*>(Data);
  auto& Window = WindowOf(*Form);
  long Extents[4];  // left, right, top, bottom
  if (Window.shown() && forms::FrameExtents(Window, Extents)) {
    const int W = Form->Scaled(Form->Width_) - static_cast<int>(Extents[0] + Extents[1]);
    const int H = Form->Scaled(Form->Height_) - static_cast<int>(Extents[2] + Extents[3]);
    if (W > 0 && H > 0) Window.size(W, H);
    return;
  }
  if (Window.shown() && ++Form->FrameTries_ < 50) Fl::repeat_timeout(0.02, FitFrame, Data);
}

void TForm::Show() {
  auto& Window = WindowOf(*this);
  const bool First = !Window.shown();
  if (First) forms::ReportXErrorsBriefly();
  Window.show();
  if (!First) return;
  forms::FollowDesktopConventions(Window);
  if (ActiveControl() == nullptr) SelectNext(true);
  if (forms::WindowManagerRuns()) {
    FrameTries_ = 0;
    Fl::add_timeout(0.0, FitFrame, this);
  }
}

void TForm::Close() { WindowOf(*this).hide(); }

bool TForm::Visible() const { return WindowOf(*this).shown() != 0; }

TControl* TForm::ActiveControl() const {
  Fl_Widget* Focus = Fl::focus();
  if (Focus == nullptr) return nullptr;
  for (TControl* C : Controls_)
    if (forms::WidgetOf(*C)->contains(Focus)) return C;
  return nullptr;
}
