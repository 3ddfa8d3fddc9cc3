// The edit box's context menu: Undo; Cut, Copy, Paste, Delete; Select All, each
// enabled when it can act, with the captions in the user's language.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <functional>
#include <memory>
#include <utility>

#include "platform/forms/fltk/EditInput.h"
#include "platform/forms/fltk/EditTesting.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/Translate.h"
#include "platform/forms/x11/X11Clipboard.h"

namespace forms {

namespace {

std::function<void(TEditMenuView&)>& Watcher() {
  static std::function<void(TEditMenuView&)> W;
  return W;
}

enum TItem { miUndo, miCut, miCopy, miPaste, miDelete, miSelectAll, miCount };

Fl_Window* ShownMenuWindow() {
  for (Fl_Window* W = Fl::first_window(); W != nullptr; W = Fl::next_window(W))
    if (W->menu_window() != 0 && W->shown() != 0) return W;
  return nullptr;
}

class TEditMenu final : public TEditMenuView {
 public:
  explicit TEditMenu(TEditInput& Input) {
    const bool Editable = Input.readonly() == 0, Selected = Input.HasSelection();
    const struct {
      const char* Caption;
      int Shortcut;
      bool Enabled;
    } Rows[miCount] = {
        {"Undo", FL_CTRL + 'z', Editable && Input.History().CanUndo()},
        {"Cut", FL_CTRL + 'x', Editable && Selected},
        {"Copy", FL_CTRL + 'c', Selected},
        {"Paste", FL_CTRL + 'v', false},  // until the clipboard's owner says it holds text
        {"Delete", FL_Delete, Editable && Selected},
        {"Select All", FL_CTRL + 'a', Input.size() > 0},
    };
    for (int I = 0; I < miCount; ++I) {
      Fl_Menu_Item& M = Items_[I];
      M.text = Translate(Rows[I].Caption);
      M.shortcut_ = Rows[I].Shortcut;
      M.flags = (Rows[I].Enabled ? 0 : FL_MENU_INACTIVE) | (I == miUndo || I == miDelete ? FL_MENU_DIVIDER : 0);
      M.labelfont_ = Input.textfont();
      M.labelsize_ = Input.textsize();
    }
    if (Editable) {
      AskClipboardHasText([this](bool HasText) {
        Answered_ = true;
        if (HasText) Items_[miPaste].activate();
        if (Fl_Window* W = ShownMenuWindow()) W->redraw();
      });
    } else {
      Answered_ = true;
    }
  }
  ~TEditMenu() override { AskClipboardHasText(nullptr); }
  TEditMenu(const TEditMenu&) = delete;
  TEditMenu& operator=(const TEditMenu&) = delete;

  // Shows the menu at X, Y of the input's window; the item picked, or miCount.
  int Pick(TEditInput& Input, int X, int Y) {
    // The menu places itself relative to the window of the event that opened it.
    int RootX = X, RootY = Y;
    for (Fl_Window* W = Input.window(); W != nullptr; W = W->window()) RootX += W->x(), RootY += W->y();
    const int OriginX = Fl::event_x_root() - Fl::event_x(), OriginY = Fl::event_y_root() - Fl::event_y();
    if (Watcher()) Fl::add_timeout(0, Watch, this);
    const Fl_Menu_Item* Picked = Items_[0].popup(RootX - OriginX, RootY - OriginY);
    Fl::remove_timeout(Watch, this);
    return Picked == nullptr ? miCount : static_cast<int>(Picked - Items_);
  }

  std::vector<TEditMenuItem> Items() const override {
    std::vector<TEditMenuItem> Out;
    for (int I = 0; I < miCount; ++I) {
      const Fl_Menu_Item& M = Items_[I];
      Out.push_back({M.text, fl_shortcut_label(M.shortcut_), M.active() != 0, (M.flags & FL_MENU_DIVIDER) != 0});
    }
    return Out;
  }
  bool ClipboardAnswered() const override { return Answered_; }
  void* Handle() const override { return ShownMenuWindow(); }

 private:
  static void Watch(void* Menu) {
    auto* Self = static_cast<TEditMenu*>(Menu);
    if (ShownMenuWindow() == nullptr) {
      Fl::repeat_timeout(0.005, Watch, Menu);  // not shown yet
      return;
    }
    Guarded(nullptr, [Self] { Watcher()(*Self); });
  }

  Fl_Menu_Item Items_[miCount + 1] = {};
  bool Answered_ = false;
};

}  // namespace

void ShowEditMenu(TEditInput& Input, int X, int Y) {
  Fl_Widget_Tracker Alive(&Input);
  int Picked = miCount;
  {
    TEditMenu Menu(Input);
    Picked = Menu.Pick(Input, X, Y);
  }
  if (!Alive.exists()) return;
  switch (Picked) {
    case miUndo: Input.Undo(); break;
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
