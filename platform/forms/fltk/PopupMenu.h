// A popup menu drawn and worked as desktop menus are: rows with a desktop menu's
// padding, an underlined mnemonic letter on each item that picks it while the
// menu is open, the shortcuts in a column aligned on its right edge, the arrows,
// Home, End, Return and Escape, the mouse; and the menu on the accessibility bus.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "platform/forms/fltk/Accessibility.h"

namespace forms {

struct TPopupItem {
  std::string Caption;      // "&" before the mnemonic letter, "&&" for an ampersand
  std::string Shortcut;     // as the menu shows it: "Ctrl+Shift+Z"
  std::string Accelerator;  // the same for the accessibility bus: "<Control><Shift>z"
  bool Enabled = true;
  bool DividerAfter = false;
};

class TPopupMenu final : public Fl_Double_Window, public Accessibility::TMenuView {
 public:
  // Ppi: the desktop's density, which the menu's measures and font follow.
  TPopupMenu(std::vector<TPopupItem> Items, int Ppi);

  // Shows the menu with its top-left corner at X, Y of the screen (moved to stay
  // on it), with its first enabled item lit when LightFirst, and returns when it
  // closes: the item picked, or -1.
  int Run(int X, int Y, bool LightFirst);
  void SetEnabled(int Item, bool Enabled);

  // The shown text of an item (its caption without the marks), its mnemonic
  // letter (lower case, UTF-8; empty without one) and its row in the window.
  const std::string& Text(int Item) const { return Rows_[static_cast<size_t>(Item)].Text; }
  std::string Mnemonic(int Item) const;
  void RowOf(int Item, int& Top, int& Height) const;
  const TPopupItem& Item(int I) const { return Items_[static_cast<size_t>(I)]; }

  // Accessibility::TMenuView
  int ItemCount() const override { return static_cast<int>(Items_.size()); }
  std::string ItemName(int I) const override { return Text(I); }
  std::string ItemKeyBinding(int I) const override;
  bool ItemEnabled(int I) const override { return Items_[static_cast<size_t>(I)].Enabled; }
  bool DividerAfter(int I) const override { return Items_[static_cast<size_t>(I)].DividerAfter; }
  int Selected() const override { return Selected_; }
  void ItemBox(int I, int& X, int& Y, int& W, int& H) const override;
  void* Window() const override { return const_cast<TPopupMenu*>(this); }
  void Press(int I) override;
  void Light(int I) override;

  int handle(int Event) override;
  void draw() override;

 private:
  struct TRow {
    std::string Text;
    int MnemonicAt = -1, MnemonicBytes = 0;  // in Text
    unsigned MnemonicCode = 0;               // lower case
    int Top = 0, Height = 0;
  };
  int S(int Pixels) const;
  void Layout();
  int ItemAt(int X, int Y) const;
  void Select(int Item);
  // The next enabled item from From in steps of Step (+1, -1), wrapping; -1 when none.
  int NextEnabled(int From, int Step) const;
  bool Key();
  void Finish(int Picked);
  static void Wake(void*);

  std::vector<TPopupItem> Items_;
  std::vector<TRow> Rows_;
  int Ppi_;
  int FontSize_ = 12;
  int Selected_ = -1;
  int Picked_ = -1;
  bool Done_ = false;
  // Where the pointer was when the menu opened: the release of the press that
  // opened it picks nothing unless the pointer moved on to an item.
  int OpenX_ = 0, OpenY_ = 0;
  bool Moved_ = false, PushedInside_ = false;
};

}  // namespace forms
