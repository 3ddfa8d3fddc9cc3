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

void TControl::SetBounds(int L, int T, int W, int H) {
  Left_ = L, Top_ = T, Width_ = W, Height_ = H;
  ApplyBounds();
}
void TControl::ApplyBounds() {
  if (Fl_Widget* W = WidgetOf(*this)) W->resize(Scaled(Left_), Scaled(Top_), Scaled(Width_), Scaled(Height_));
}

void TControl::SetColor(TColor Value) {
  Color_ = Value;
  ApplyColor();
}
void TControl::ApplyColor() {
  if (Fl_Widget* W = WidgetOf(*this)) {
    W->color(forms::ToFlColor(Color_));
    W->redraw();
  }
}

void TControl::SetFont(const TFont& Value) {
  Font_ = Value;
  ApplyFont();
}
void TControl::ApplyFont() {
  if (Fl_Widget* W = WidgetOf(*this)) {
    W->labelfont(forms::FontFor(Font_));
    W->labelsize(std::max(1, Scaled(std::abs(Font_.Height))));
    W->labelcolor(forms::ToFlColor(Font_.Color));
    W->redraw();
  }
}

void TControl::SetTabOrder(int Value) { TabOrder_ = Value; }

std::string TControl::Caption() const { return Caption_; }
void TControl::SetCaption(std::string_view Value) {
  Caption_ = std::string(Value);
  if (Fl_Widget* W = WidgetOf(*this)) {
    W->copy_label(Caption_.c_str());
    W->redraw();
  }
}

void TControl::SetDensity(int ScreenPixelsPerInch, int DesignPixelsPerInch) {
  ScreenPpi_ = ScreenPixelsPerInch > 0 ? ScreenPixelsPerInch : 96;
  DesignPpi_ = DesignPixelsPerInch > 0 ? DesignPixelsPerInch : 96;
  ApplyBounds();
  ApplyFont();
}
int TControl::Scaled(int DesignPixels) const noexcept {
  return forms::MulDivRound(DesignPixels, ScreenPpi_, DesignPpi_);
}

bool TControl::SetProperty(std::string_view Name, const TPropertyValue& V) {
  if (Name == "Left") SetBounds(V.AsInteger(), Top_, Width_, Height_);
  else if (Name == "Top") SetBounds(Left_, V.AsInteger(), Width_, Height_);
  else if (Name == "Width") SetBounds(Left_, Top_, V.AsInteger(), Height_);
  else if (Name == "Height") SetBounds(Left_, Top_, Width_, V.AsInteger());
  else if (Name == "Color") {
    SetColor(V.AsColor());
    SetParentColor(false);
  } else if (Name == "ParentColor") SetParentColor(V.AsBoolean());
  else if (Name.starts_with("Font.")) {
    TFont Font = Font_;
    if (Name == "Font.Name") Font.Name = V.AsString();
    else if (Name == "Font.Height") Font.Height = V.AsInteger();
    else if (Name == "Font.Color") Font.Color = V.AsColor();
    else if (Name == "Font.Charset") V.AsString();  // UTF-8 throughout
    else if (Name == "Font.Style") {
      const TStrings Styles = V.AsStrings();
      Font.Bold = Font.Italic = false;
      for (const std::string& Style : Styles) {
        if (Style == "fsBold") Font.Bold = true;
        else if (Style == "fsItalic") Font.Italic = true;
        else throw Exception("Unknown font style " + Style + " of " + this->Name);
      }
    } else return false;
    SetFont(Font);
  } else return false;
  return true;
}

TNotifyEvent* TControl::Event(std::string_view) { return nullptr; }
void TControl::Loaded() {}
bool TControl::TakeFocus() { return false; }
void TControl::EnterPressed() {}
