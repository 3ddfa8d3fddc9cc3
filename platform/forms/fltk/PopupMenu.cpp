// The popup menu: its measures at the desktop's density, its drawing and its
// handling of keys and pointer, in a loop of its own with the pointer and
// keyboard grabbed, as desktop menus run.
#include "platform/forms/fltk/PopupMenu.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/forms/Backend.h"

namespace forms {

namespace {

// A desktop menu's measures at 96 pixels per inch: the text size, the menu's
// own padding above and below its rows, a row's padding around its text and
// its least height, the gap between the longest caption and the shortcuts,
// and a divider's room.
constexpr int FontPixels = 12;
constexpr int MenuPadding = 4;
constexpr int RowPaddingX = 10, RowPaddingY = 4, RowLeast = 16;
constexpr int ShortcutGap = 28;
constexpr int DividerRoom = 7;
constexpr int LeastWidth = 120;
constexpr Fl_Font MenuFont = FL_HELVETICA;

}  // namespace

TPopupMenu::TPopupMenu(std::vector<TPopupItem> Items, int Ppi)
    : Fl_Double_Window(0, 0, 1, 1), Items_(std::move(Items)), Ppi_(Ppi > 0 ? Ppi : 96) {
  end();
  set_menu_window();
  set_override();
  box(FL_NO_BOX);
  FontSize_ = S(FontPixels);
  for (const TPopupItem& Item : Items_) {
    TRow Row;
    const std::string& C = Item.Caption;
    for (size_t I = 0; I < C.size(); ++I) {
      if (C[I] == '&' && I + 1 < C.size()) {
        ++I;
        if (C[I] != '&' && Row.MnemonicAt < 0) {
          int Length = 1;
          const unsigned Code = fl_utf8decode(C.data() + I, C.data() + C.size(), &Length);
          Row.MnemonicAt = static_cast<int>(Row.Text.size());
          Row.MnemonicBytes = Length;
          Row.MnemonicCode = static_cast<unsigned>(fl_tolower(Code));
        }
      }
      Row.Text += C[I];
    }
    Rows_.push_back(std::move(Row));
  }
  Layout();
}

int TPopupMenu::S(int Pixels) const { return MulDivRound(Pixels, Ppi_, 96); }

void TPopupMenu::Layout() {
  fl_font(MenuFont, FontSize_);
  const int Border = std::max(1, S(1));
  int Widest = 0, WidestShortcut = 0;
  for (size_t I = 0; I < Items_.size(); ++I) {
    Widest = std::max(Widest, static_cast<int>(fl_width(Rows_[I].Text.c_str()) + 0.999));
    WidestShortcut = std::max(WidestShortcut, static_cast<int>(fl_width(Items_[I].Shortcut.c_str()) + 0.999));
  }
  const int RowHeight = std::max(S(RowLeast), fl_height()) + 2 * S(RowPaddingY);
  int Y = Border + S(MenuPadding);
  for (size_t I = 0; I < Rows_.size(); ++I) {
    Rows_[I].Top = Y;
    Rows_[I].Height = RowHeight;
    Y += RowHeight;
    if (Items_[I].DividerAfter && I + 1 < Rows_.size()) Y += S(DividerRoom);
  }
  const int Gap = WidestShortcut > 0 ? S(ShortcutGap) : 0;
  const int W = std::max(S(LeastWidth), 2 * Border + 2 * S(RowPaddingX) + Widest + Gap + WidestShortcut);
  size(W, Y + S(MenuPadding) + Border);
}

std::string TPopupMenu::Mnemonic(int Item) const {
  const TRow& R = Rows_[static_cast<size_t>(Item)];
  if (R.MnemonicCode == 0) return {};
  char Buffer[8] = {};
  const int N = fl_utf8encode(R.MnemonicCode, Buffer);
  return std::string(Buffer, static_cast<size_t>(N));
}

void TPopupMenu::RowOf(int Item, int& Top, int& Height) const {
  Top = Rows_[static_cast<size_t>(Item)].Top;
  Height = Rows_[static_cast<size_t>(Item)].Height;
}

// As GTK gives it: the mnemonic, the path to the item (none in a popup), the
// shortcut.
std::string TPopupMenu::ItemKeyBinding(int I) const {
  return Mnemonic(I) + ";;" + Items_[static_cast<size_t>(I)].Accelerator;
}

void TPopupMenu::ItemBox(int I, int& X, int& Y, int& W, int& H) const {
  const int Border = std::max(1, S(1));
  X = Border;
  W = w() - 2 * Border;
  RowOf(I, Y, H);
}

void TPopupMenu::SetEnabled(int Item, bool Enabled) {
  Items_[static_cast<size_t>(Item)].Enabled = Enabled;
  if (!Enabled && Selected_ == Item) Select(-1);
  redraw();
}

int TPopupMenu::Run(int X, int Y, bool LightFirst) {
  int ScreenX = 0, ScreenY = 0, ScreenW = 0, ScreenH = 0;
  Fl::screen_work_area(ScreenX, ScreenY, ScreenW, ScreenH, X, Y);
  // Kept on the screen: a menu that would pass the right or the bottom edge
  // opens to the left of or above the point, as desktop menus do.
  if (X + w() > ScreenX + ScreenW) X = std::max(ScreenX, X - w());
  if (Y + h() > ScreenY + ScreenH) Y = std::max(ScreenY, Y - h());
  position(X, Y);
  OpenX_ = Fl::event_x_root();
  OpenY_ = Fl::event_y_root();
  // The keys go to the menu through the grab; the focus stays where it was.
  Fl_Widget_Tracker Focused(Fl::focus());
  if (LightFirst) Selected_ = NextEnabled(-1, 1);
  show();
  Fl::grab(this);
  Accessibility::MenuOpened(*this);
  // Another grab (another menu, a modal box of the program) ends this one.
  while (!Done_ && shown() && Fl::grab() == this) Fl::wait();
  Fl::remove_timeout(Wake);
  hide();
  if (Fl::grab() == this) Fl::grab(nullptr);
  // Where X gives the focus to the window under the pointer (no window
  // manager), FLTK moved it to the menu and lost it with the menu's window.
  if (Focused.exists() && Fl::focus() != Focused.widget()) Fl::focus(Focused.widget());
  Accessibility::MenuClosed(*this);
  return Picked_;
}

// FLTK's wait runs the timers (a press from the accessibility bus comes from
// one) before it sleeps, and a wait nested in a handler may run this one's
// timer first: the timer comes round until the menu's own loop has seen that it
// is done, else that loop could sleep on until the next event.
void TPopupMenu::Wake(void*) { Fl::repeat_timeout(0.001, Wake); }

void TPopupMenu::Finish(int Picked) {
  Picked_ = Picked;
  Done_ = true;
  if (!Fl::has_timeout(Wake)) Fl::add_timeout(0.001, Wake);
}

void TPopupMenu::Press(int I) {
  if (I >= 0 && I < ItemCount() && ItemEnabled(I)) Finish(I);
}

void TPopupMenu::Light(int I) {
  if (I >= 0 && I < ItemCount() && ItemEnabled(I)) Select(I);
}

int TPopupMenu::ItemAt(int X, int Y) const {
  if (X < 0 || X >= w()) return -1;
  for (size_t I = 0; I < Rows_.size(); ++I)
    if (Y >= Rows_[I].Top && Y < Rows_[I].Top + Rows_[I].Height) return static_cast<int>(I);
  return -1;
}

void TPopupMenu::Select(int Item) {
  if (Item == Selected_) return;
  Selected_ = Item;
  redraw();
}

int TPopupMenu::NextEnabled(int From, int Step) const {
  const int N = ItemCount();
  for (int K = 1; K <= N; ++K) {
    const int I = ((From + Step * K) % N + N) % N;
    if (ItemEnabled(I)) return I;
  }
  return -1;
}

bool TPopupMenu::Key() {
  const int K = Fl::event_key();
  const int Mods = Fl::event_state() & (FL_CTRL | FL_ALT | FL_META);
  if (K == FL_Escape) {
    Finish(-1);
  } else if (K == FL_Down || K == FL_Up) {
    const int From = Selected_ >= 0 ? Selected_ : (K == FL_Down ? -1 : ItemCount());
    Select(NextEnabled(From, K == FL_Down ? 1 : -1));
  } else if (K == FL_Home || K == FL_End || K == FL_Page_Up || K == FL_Page_Down) {
    const bool First = K == FL_Home || K == FL_Page_Up;
    Select(NextEnabled(First ? -1 : ItemCount(), First ? 1 : -1));
  } else if (K == FL_Enter || K == FL_KP_Enter || K == ' ') {
    if (Selected_ >= 0) Press(Selected_);
  } else if ((Mods & (FL_CTRL | FL_META)) == 0 && Fl::event_length() > 0) {
    // A mnemonic: the letter alone, or with Alt as in a menu bar.
    const char* Typed = Fl::event_text();
    int Length = 0;
    const auto Code = static_cast<unsigned>(fl_tolower(fl_utf8decode(Typed, Typed + Fl::event_length(), &Length)));
    for (size_t I = 0; I < Rows_.size(); ++I)
      if (Rows_[I].MnemonicCode == Code && Code != 0) {
        if (ItemEnabled(static_cast<int>(I))) Press(static_cast<int>(I));
        break;
      }
  }
  return true;  // an open menu takes every key
}

int TPopupMenu::handle(int Event) {
  const int X = Fl::event_x(), Y = Fl::event_y();
  const bool Inside = X >= 0 && Y >= 0 && X < w() && Y < h();
  switch (Event) {
    case FL_KEYBOARD:
    case FL_SHORTCUT:
      return Key() ? 1 : 0;
    case FL_ENTER:
    case FL_MOVE:
    case FL_DRAG: {
      if (std::abs(Fl::event_x_root() - OpenX_) > S(3) || std::abs(Fl::event_y_root() - OpenY_) > S(3)) Moved_ = true;
      const int I = Inside ? ItemAt(X, Y) : -1;
      if (I < 0 || ItemEnabled(I)) Select(I);
      return 1;
    }
    case FL_LEAVE:
      return 1;
    case FL_PUSH:
      if (!Inside) {
        Finish(-1);  // a click elsewhere closes the menu and does nothing more
        return 1;
      }
      PushedInside_ = true;
      if (const int I = ItemAt(X, Y); I >= 0 && ItemEnabled(I)) Select(I);
      return 1;
    case FL_RELEASE:
      if (Inside && (Moved_ || PushedInside_)) {
        const int I = ItemAt(X, Y);
        if (I >= 0) Press(I);
      }
      return 1;
    case FL_MOUSEWHEEL:
      return 1;
    default:
      return Fl_Double_Window::handle(Event);
  }
}

void TPopupMenu::draw() {
  const Fl_Color Back = FL_BACKGROUND2_COLOR, Fore = FL_FOREGROUND_COLOR;
  const Fl_Color Line = fl_color_average(Fore, Back, 0.35f);
  const int Border = std::max(1, S(1));
  fl_color(Line);
  fl_rectf(0, 0, w(), h());
  fl_color(Back);
  fl_rectf(Border, Border, w() - 2 * Border, h() - 2 * Border);
  fl_font(MenuFont, FontSize_);
  const int Thin = std::max(1, S(1));
  for (size_t I = 0; I < Rows_.size(); ++I) {
    const TRow& R = Rows_[I];
    const TPopupItem& Item = Items_[I];
    const bool Lit = static_cast<int>(I) == Selected_;
    const Fl_Color RowBack = Lit ? FL_SELECTION_COLOR : Back;
    if (Lit) {
      fl_color(RowBack);
      fl_rectf(Border, R.Top, w() - 2 * Border, R.Height);
    }
    Fl_Color Ink = Lit ? fl_contrast(Fore, RowBack) : Fore;
    if (!Item.Enabled) Ink = fl_color_average(Fore, Back, 0.45f);
    const int Baseline = R.Top + (R.Height - fl_height()) / 2 + fl_height() - fl_descent();
    const int Left = Border + S(RowPaddingX);
    fl_color(Ink);
    fl_draw(R.Text.c_str(), static_cast<int>(R.Text.size()), Left, Baseline);
    if (R.MnemonicAt >= 0) {
      const int From = Left + static_cast<int>(fl_width(R.Text.c_str(), R.MnemonicAt) + 0.5);
      const int Width = static_cast<int>(fl_width(R.Text.c_str() + R.MnemonicAt, R.MnemonicBytes) + 0.5);
      fl_rectf(From, Baseline + Thin, std::max(1, Width), Thin);
    }
    if (!Item.Shortcut.empty()) {
      // Dimmer than the caption, as desktop menus show their shortcuts.
      fl_color(Item.Enabled ? fl_color_average(Ink, RowBack, 0.7f) : Ink);
      const int Right = w() - Border - S(RowPaddingX);
      const int Width = static_cast<int>(fl_width(Item.Shortcut.c_str()) + 0.5);
      fl_draw(Item.Shortcut.c_str(), Right - Width, Baseline);
    }
    if (Item.DividerAfter && I + 1 < Rows_.size()) {
      fl_color(fl_color_average(Fore, Back, 0.2f));
      fl_rectf(Border, R.Top + R.Height + (S(DividerRoom) - Thin) / 2, w() - 2 * Border, Thin);
    }
  }
}

}  // namespace forms
