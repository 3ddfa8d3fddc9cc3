// The error box: the application's modal report of an exception, which copies
// itself with Ctrl+C, and the watcher that lets tests see it.
#include "platform/forms/fltk/ErrorBoxWatcher.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/TextWrap.h"
#include "platform/forms/x11/X11.h"
#include "platform/forms/x11/X11Clipboard.h"

namespace {

// Shows an exception's text in a modal window and returns when that window is closed. ShowErrorBox
// makes a TErrorBox on the stack: its constructor measures and wraps the text and derives the
// window's size from it, then Run shows the window and turns FLTK's loop until it is hidden. The
// OK button and the window's own callback both go through Close, which hides it and so ends the
// loop. The text and its ending are kept as views, so the caller's strings must outlive the call.
std::function<void(TErrorBoxView&)>& Watcher() {
  static std::function<void(TErrorBoxView&)> W;
  return W;
}

// The stop sign: a red disc with a white cross.
class TStopIcon : public Fl_Widget {
 public:
  TStopIcon(int X, int Y, int S) : Fl_Widget(X, Y, S, S) {}
  void draw() override {
    fl_color(fl_rgb_color(0xC4, 0x2B, 0x1C));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    const int M = w() * 3 / 10;
    fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(2, w() / 10));
    fl_line(x() + M, y() + M, x() + w() - M, y() + h() - M);
    fl_line(x() + w() - M, y() + M, x() + M, y() + h() - M);
    // FLTK keeps the line style between draws, so it goes back to the default for the widgets
    // drawn next.
    fl_line_style(0);
  }
};

// The shown part of the text, already wrapped into lines.
class TBoxText : public Fl_Widget {
 public:
  TBoxText(int X, int Y, int W, int H, std::vector<std::string> Lines, Fl_Font Font, int Size)
      : Fl_Widget(X, Y, W, H), Lines_(std::move(Lines)), Font_(Font), Size_(Size) {}
  void draw() override {
    fl_font(Font_, Size_);
    fl_color(FL_FOREGROUND_COLOR);
    const int LineHeight = fl_height();
    // Text is drawn from its baseline; this puts the top of the first line at y().
    int Baseline = y() + LineHeight - fl_descent();
    for (const auto& L : Lines_) {
      fl_draw(L.c_str(), static_cast<int>(L.size()), x(), Baseline);
      Baseline += LineHeight;
    }
  }

 private:
  std::vector<std::string> Lines_;
  Fl_Font Font_;
  int Size_;
};

class TErrorBox : public Fl_Double_Window, public TErrorBoxView {
 public:
  TErrorBox(std::string Caption, std::string_view Text, std::string_view Ending, int Ppi)
      : Fl_Double_Window(0, 0, 1, 1), Caption_(std::move(Caption)), Text_(Text), Ending_(Ending) {
    // Sizes are designed at 96 pixels per inch: S(12) is 12 there and 18 at 144.
    auto S = [Ppi](int V) { return forms::MulDivRound(V, Ppi, 96); };
    int ScreenX = 0, ScreenY = 0, ScreenW = 0, ScreenH = 0;
    Fl::screen_work_area(ScreenX, ScreenY, ScreenW, ScreenH);
    const Fl_Font Font = FL_HELVETICA;
    const int Size = S(12);
    fl_font(Font, Size);
    const int LineHeight = fl_height();
    const int Margin = S(12), Icon = S(32), Gap = S(10);
    const int BandHeight = S(42), ButtonW = S(75), ButtonH = S(24);
    // At 96 per inch a work area 1920 wide would allow 1440 - 32 - 10 - 24 = 1374, so the cap of
    // 560 holds; one 800 wide allows 534.
    const int MaxTextW = std::max(S(200), std::min(ScreenW * 3 / 4 - Icon - Gap - 2 * Margin, S(560)));
    // A work area 1080 high leaves 810 - 42 - 24 = 744, which is 49 lines of 15. At least one line
    // is kept however small the screen.
    const int MaxTextH = std::max(LineHeight, ScreenH * 3 / 4 - BandHeight - 2 * Margin);
    const auto MaxLines = static_cast<size_t>(std::max(1, MaxTextH / LineHeight));
    int Widest = 0;
    // Only what the lines can reach is wrapped: a longer text is cut there
    // whatever follows, and a shorter one ends in its Ending.
    const size_t Reach = forms::WrapReach(MaxLines);
    std::string Shown(Text_.substr(0, Reach));
    if (Text_.size() <= Reach) Shown += Ending_;
    // fl_width measures in the current font, so the fl_font call above must come first, with the
    // same font and size that TBoxText draws with.
    std::vector<std::string> Lines = forms::WrapText(Shown, MaxTextW, MaxLines, Widest, [](std::string_view Piece) {
      return fl_width(Piece.data(), static_cast<int>(Piece.size()));
    });
    const int TextH = static_cast<int>(Lines.size()) * LineHeight;
    const int ContentH = std::max(Icon, TextH);
    fl_font(Font, Size);
    const int CaptionW = static_cast<int>(fl_width(Caption_.c_str())) + S(80);
    // The widest of the content, the button, the caption and a minimum wins, up to the screen's
    // width. With Widest = 300 at 96 per inch the content needs 12 + 32 + 10 + 300 + 12 = 366.
    const int W = std::min(std::max({Margin + Icon + Gap + Widest + Margin, ButtonW + 2 * Margin, CaptionW, S(160)}),
                           std::max(S(200), ScreenW));
    const int H = Margin + ContentH + Margin + BandHeight;

    // Widgets made between begin and end become children of this window, which deletes them. They
    // are drawn in the order they are added, so the button must come after the band it lies on.
    begin();
    auto* White = new Fl_Box(0, 0, W, H - BandHeight);
    White->box(FL_FLAT_BOX);
    White->color(FL_BACKGROUND2_COLOR);
    new TStopIcon(Margin, Margin, Icon);
    // Text shorter than the icon is centred on it: a single line of 15 beside an icon of 32 starts
    // 8 lower. Taller text starts at the margin.
    new TBoxText(Margin + Icon + Gap, Margin + std::max(0, (Icon - TextH) / 2), Widest + 1, TextH, std::move(Lines),
                 Font, Size);
    auto* Band = new Fl_Box(0, H - BandHeight, W, BandHeight);
    Band->box(FL_FLAT_BOX);
    Band->color(FL_BACKGROUND_COLOR);
    Ok_ = new Fl_Return_Button(W - Margin - ButtonW, H - BandHeight + (BandHeight - ButtonH) / 2, ButtonW, ButtonH,
                               "OK");
    Ok_->labelsize(Size);
    Ok_->callback([](Fl_Widget*, void* Box) { static_cast<TErrorBox*>(Box)->Close(); }, this);
    end();
    // FLTK calls this for the title bar's close button and for Escape.
    callback([](Fl_Widget*, void* Box) { static_cast<TErrorBox*>(Box)->Close(); }, this);
    copy_label(Caption_.c_str());
    set_modal();
    resize(ScreenX + (ScreenW - W) / 2, ScreenY + (ScreenH - H) / 2, W, H);
  }

  int handle(int Event) override {
    // FLTK offers a key to the focused widget as FL_KEYBOARD and, when nothing takes it, again as
    // FL_SHORTCUT; either one copies.
    if ((Event == FL_KEYBOARD || Event == FL_SHORTCUT) && (Fl::event_state() & FL_CTRL) != 0 &&
        (Fl::event_key() == 'c' || Fl::event_key() == FL_Insert)) {
      Copy();
      return 1;
    }
    return Fl_Double_Window::handle(Event);
  }

  void Run() {
    show();
    forms::FollowDesktopConventions(*this);
    Ok_->take_focus();
    Accessibility::ErrorBoxOpened(*this);
    if (Watcher()) {
      try {
        // Runs before the loop below, so a watcher that closes the box here makes Run go straight
        // past it.
        Watcher()(*this);
      } catch (...) {
        Close();  // a watcher that fails must not leave a box open forever
      }
    }
    while (shown()) Fl::wait();
    Accessibility::ErrorBoxClosed(*this);
  }

  std::string Caption() const override { return Caption_; }
  std::string Text() const override { return std::string(Text_) + std::string(Ending_); }
  // With two base classes the address depends on the type, so the pointer is made an Fl_Window*
  // before it becomes void*.
  void* Handle() const override { return static_cast<Fl_Window*>(const_cast<TErrorBox*>(this)); }
  void Close() override { hide(); }

 private:
  // As the platform's message boxes copy themselves; a copy without memory
  // reports it and leaves the clipboard as it was.
  void Copy() {
    const std::string_view Rule = "---------------------------\n";
    // Copies Text_ and Ending_ whole, even where the box shows only the lines that fit.
    forms::Guarded(nullptr,
                   [&] { forms::CopyText({Rule, Caption_, "\n", Rule, Text_, Ending_, "\n", Rule, "OK   \n", Rule}, 1); });
  }
  std::string Caption_;
  std::string_view Text_, Ending_;
  Fl_Return_Button* Ok_ = nullptr;
};

}  // namespace

void forms::ShowErrorBox(std::string Caption, std::string_view Text, std::string_view Ending, int Ppi) {
  TErrorBox Box(std::move(Caption), Text, Ending, Ppi);
  Box.Run();
}

void SetErrorBoxWatcher(std::function<void(TErrorBoxView& Box)> W) { Watcher() = std::move(W); }
