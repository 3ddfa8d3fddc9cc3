// Controls: geometry, colour, font and caption of every control, their scaling
// to the screen, and the properties every control and the form share.
#include <FL/Fl.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/x11/X11.h"

namespace forms {

Fl_Color ToFlColor(TColor Color) {
  if (Color == clBtnFace) return FL_BACKGROUND_COLOR;
  if (Color == clWindow) return FL_BACKGROUND2_COLOR;
  if (Color == clWindowText) return FL_FOREGROUND_COLOR;
  const auto Bits = static_cast<uint32_t>(Color);
  if ((Bits & 0xFF000000u) != 0) return FL_FOREGROUND_COLOR;  // other system colours
  return fl_rgb_color(static_cast<uchar>(Bits & 0xFF), static_cast<uchar>((Bits >> 8) & 0xFF),
                      static_cast<uchar>((Bits >> 16) & 0xFF));
}

Fl_Font FontFor(const TFont& Font) {
  static std::map<std::string, Fl_Font> Registered;
  // FLTK reads the first character of a font name as its style.
  const char Style = Font.Bold ? (Font.Italic ? 'P' : 'B') : (Font.Italic ? 'I' : ' ');
  std::string Key = Style + Font.Name;
  // The platform's sans-serif faces are asked for with the metric-alike
  // family next, so that texts keep the widths they were laid out for.
  static const char* const SansFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
                                          "MS Shell Dlg 2", "Tahoma", "Arial"};
  if (std::find(std::begin(SansFaces), std::end(SansFaces), Font.Name) != std::end(SansFaces))
    Key += ",Liberation Sans,Arimo,sans-serif";
  auto It = Registered.find(Key);
  if (It != Registered.end()) return It->second;
  const auto Index = static_cast<Fl_Font>(FL_FREE_FONT + Registered.size());
  It = Registered.emplace(std::move(Key), Index).first;
  // The table keeps the name alive: FLTK keeps only the pointer.
  Fl::set_font(Index, It->first.c_str());
  return Index;
}

int ScreenDensity() {
  // The desktop's scale first; the screen's own size often still says 96.
  int Ppi = DesktopDensity();
  if (Ppi < 24 || Ppi > 2400) {
    float H = 0, V = 0;
    Fl::screen_dpi(H, V, 0);
    Ppi = static_cast<int>(std::lround(H));
  }
  return Ppi >= 24 && Ppi <= 2400 ? Ppi : 96;
}

}  // namespace forms

using forms::WidgetOf;

TControl::~TControl() {
  Accessibility::ControlGone(*this);
  if (Fl_Widget* W = WidgetOf(*this)) {
    if (W->parent() != nullptr) W->parent()->remove(W);
    delete W;
  }
}

void TControl::ApplyBounds() {
  if (Fl_Widget* W = WidgetOf(*this)) W->resize(Scaled(Left_), Scaled(Top_), Scaled(Width_), Scaled(Height_));
}

void TControl::ApplyColor() {
  if (Fl_Widget* W = WidgetOf(*this)) {
    W->color(forms::ToFlColor(Color_));
    W->redraw();
  }
}

void TControl::ApplyFont() {
  if (Fl_Widget* W = WidgetOf(*this)) {
    W->labelfont(forms::FontFor(Font_));
    W->labelsize(std::max(1, Scaled(std::abs(Font_.Height))));
    W->labelcolor(forms::ToFlColor(Font_.Color));
    W->redraw();
  }
}

void TControl::SetCaption(std::string_view Value) {
  Caption_ = std::string(Value);
  if (Fl_Widget* W = WidgetOf(*this)) {
    W->copy_label(Caption_.c_str());
    W->redraw();
  }
}
