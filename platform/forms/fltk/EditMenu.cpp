// The edit box's context menu: Undo, Redo; Cut, Copy, Paste, Delete; Select All,
// each enabled when it can act, with the captions and mnemonics in the user's
// language.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <utility>
#include <vector>

#include "platform/forms/Backend.h"
#include "platform/forms/fltk/EditActions.h"
#include "platform/forms/fltk/EditTesting.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/fltk/PopupMenu.h"
#include "platform/forms/Translate.h"
#include "platform/forms/x11/X11Clipboard.h"

namespace forms {

namespace {

// Builds the rows of the edit box's context menu from the state of its TEditActions, runs the
// menu, and carries out the picked row on the same object. ShowEditMenu drives it: a TEditMenu
// lives for the run alone, Pick returns a TItem, and the action follows once the menu is
// destroyed. The function held here outlasts the menus; when it is set, Pick starts a timer that
// hands it the open menu.
std::function<void(TEditMenuView&)>& Watcher() {
  static std::function<void(TEditMenuView&)> W;
  return W;
}

// The values index Rows and the menu's items, so both must keep this order. miCount is the number
// of rows and also stands for "nothing picked".
enum TItem { miUndo, miRedo, miCut, miCopy, miPaste, miDelete, miSelectAll, miCount };

std::vector<TPopupItem> ItemsFor(TEditActions& Input) {
  const bool Editable = Input.Editable(), Selected = Input.HasSelection();
  const struct {
    const char* Caption;
    const char* Shortcut;
    const char* Accelerator;
    bool Enabled;
  } Rows[miCount] = {
      {"&Undo", "Ctrl+Z", "<Control>z", Editable && Input.CanUndo()},
      {"&Redo", "Ctrl+Shift+Z", "<Control><Shift>z", Editable && Input.CanRedo()},
      {"Cu&t", "Ctrl+X", "<Control>x", Editable && Selected},
      {"&Copy", "Ctrl+C", "<Control>c", Selected},
      {"&Paste", "Ctrl+V", "<Control>v", false},  // until the clipboard's owner says it holds text
      {"&Delete", "Delete", "Delete", Editable && Selected},
      {"Select &All", "Ctrl+A", "<Control>a", Input.HasText()},
  };
  std::vector<TPopupItem> Items;
  for (int I = 0; I < miCount; ++I)
    Items.push_back({Translate(Rows[I].Caption), Rows[I].Shortcut, Rows[I].Accelerator, Rows[I].Enabled,
                     I == miRedo || I == miDelete});
  return Items;
}

class TEditMenu final : public TEditMenuView {
 public:
  explicit TEditMenu(TEditActions& Input) : Menu_(ItemsFor(Input), ScreenDensity()) {
    if (Input.Editable()) {
      // The callback holds this and may touch Menu_ whenever the answer comes; Paste stays
      // disabled until then.
      AskClipboardHasText([this](bool HasText) {
        Answered_ = true;
        if (HasText) Menu_.SetEnabled(miPaste, true);
      });
    } else {
      Answered_ = true;
    }
  }
  // Puts an empty function in place of the one that holds this, before the members go.
  ~TEditMenu() override { AskClipboardHasText(nullptr); }
  TEditMenu(const TEditMenu&) = delete;
  TEditMenu& operator=(const TEditMenu&) = delete;

  // Shows the menu at X, Y of the input's window; the item picked, or miCount.
  int Pick(TEditActions& Input, int X, int Y, bool ByKeyboard) {
    // Adds the offset of each enclosing window: point 5, 6 in a subwindow at 10, 20 of a window at
    // 300, 200 becomes 315, 226.
    for (Fl_Window* W = Input.ActionsWidget().window(); W != nullptr; W = W->window()) X += W->x(), Y += W->y();
    // Run does not return until the menu is done, so the watcher is called from a timer inside its
    // loop. The timer is removed afterwards because it holds this.
    if (Watcher()) Fl::add_timeout(0, Watch, this);
    const int Picked = Menu_.Run(X, Y, ByKeyboard);
    Fl::remove_timeout(Watch, this);
    return Picked < 0 ? miCount : Picked;
  }

  std::vector<TEditMenuItem> Items() const override {
    std::vector<TEditMenuItem> Out;
    for (int I = 0; I < miCount; ++I) {
      const TPopupItem& M = Menu_.Item(I);
      TEditMenuItem Item{Menu_.Text(I), M.Shortcut, M.Enabled, M.DividerAfter, Menu_.Mnemonic(I), 0, 0};
      Menu_.RowOf(I, Item.RowTop, Item.RowHeight);
      Out.push_back(std::move(Item));
    }
    return Out;
  }
  bool ClipboardAnswered() const override { return Answered_; }
  void* Handle() const override {
    // The cast to Fl_Window comes before the one to void*, so that the pointer holds that base's
    // address.
    auto* Window = static_cast<Fl_Window*>(const_cast<TPopupMenu*>(&Menu_));
    return Window->shown() ? Window : nullptr;
  }

 private:
  static void Watch(void* Menu) {
    auto* Self = static_cast<TEditMenu*>(Menu);
    if (!Self->Menu_.shown()) {
      Fl::repeat_timeout(0.005, Watch, Menu);  // not shown yet
      return;
    }
    Guarded(nullptr, [Self] { Watcher()(*Self); });
  }

  TPopupMenu Menu_;
  bool Answered_ = false;
};

}  // namespace

void ShowEditMenu(TEditActions& Input, int X, int Y, bool ByKeyboard) {
  // The menu's loop handles events, which may delete the widget; Input is not touched again unless
  // it still exists.
  Fl_Widget_Tracker Alive(&Input.ActionsWidget());
  int Picked = miCount;
  {
    TEditMenu Menu(Input);
    Picked = Menu.Pick(Input, X, Y, ByKeyboard);
  }
  if (!Alive.exists()) return;
  switch (Picked) {
    case miUndo: Input.Undo(); break;
    case miRedo: Input.Redo(); break;
    case miCut: Input.Cut(); break;
    case miCopy: Input.Copy(); break;
    case miPaste: Input.Paste(); break;
    case miDelete: Input.DeleteSelection(); break;
    case miSelectAll: Input.SelectAll(); break;
    default: break;
  }
}

}  // namespace forms

void SetEditMenuWatcher(std::function<void(TEditMenuView& Menu)> W) { forms::Watcher() = std::move(W); }
