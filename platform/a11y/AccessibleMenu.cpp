// The open popup menu on the bus, as GTK's menus are: a window holding a menu
// of menu items and separators; the window created and activated on opening,
// the focus on the menu, then on each item the arrows select, and back on the
// edit box when the menu closes.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "platform/a11y/AccessibleNodes.h"

namespace Accessibility::detail {

TNode* OpenMenu = nullptr;

bool IsMenuPart(const TNode& N) {
  return N.Kind == TNodeKind::MenuWindow || N.Kind == TNodeKind::Menu || N.Kind == TNodeKind::MenuItem ||
         N.Kind == TNodeKind::MenuSeparator;
}

namespace {

TNode* MenuNode() { return OpenMenu != nullptr && !OpenMenu->Children.empty() ? OpenMenu->Children[0].get() : nullptr; }

TNode* ItemNode(int Item) {
  TNode* M = MenuNode();
  if (M == nullptr || Item < 0) return nullptr;
  for (auto& C : M->Children)
    if (C->Kind == TNodeKind::MenuItem && C->Item == Item) return C.get();
  return nullptr;
}

void Focus(TNode* N, bool On) {
  if (N != nullptr) atk_object_notify_state_change(N->Object, ATK_STATE_FOCUSED, On);
}

}  // namespace

void MenuStates(const TNode& N, AtkStateSet* Set) {
  auto Add = [Set](AtkStateType S) { atk_state_set_add_state(Set, S); };
  Add(ATK_STATE_VISIBLE);
  Add(ATK_STATE_SHOWING);
  const bool Enabled = N.Kind != TNodeKind::MenuItem || N.Menu->ItemEnabled(N.Item);
  if (Enabled) Add(ATK_STATE_ENABLED), Add(ATK_STATE_SENSITIVE);
  const int Lit = N.Menu->Selected();
  switch (N.Kind) {
    case TNodeKind::MenuWindow:
      if (&N == OpenMenu) Add(ATK_STATE_ACTIVE);
      break;
    case TNodeKind::Menu:
      Add(ATK_STATE_FOCUSABLE);
      if (Lit < 0) Add(ATK_STATE_FOCUSED);
      break;
    case TNodeKind::MenuItem:
      Add(ATK_STATE_SELECTABLE);
      Add(ATK_STATE_FOCUSABLE);
      if (Lit == N.Item) Add(ATK_STATE_SELECTED), Add(ATK_STATE_FOCUSED);
      break;
    default:
      break;
  }
}

void MenuExtents(const TNode& N, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords) {
  auto* Window = static_cast<Fl_Window*>(N.Menu->Window());
  if (N.Kind == TNodeKind::MenuItem) {
    N.Menu->ItemBox(N.Item, *X, *Y, *W, *H);
  } else if (N.Kind == TNodeKind::MenuSeparator) {
    // Between the row of the item before it and the row of the one after it.
    int NextX = 0, NextY = 0, NextW = 0, NextH = 0;
    N.Menu->ItemBox(N.Item, *X, *Y, *W, *H);
    N.Menu->ItemBox(N.Item + 1, NextX, NextY, NextW, NextH);
    *Y += *H;
    *H = NextY - *Y;
  } else {
    *X = 0, *Y = 0, *W = Window->w(), *H = Window->h();
  }
  // The menu fills its window: the window's coordinates are the menu's, and the
  // window's parent is the screen.
  if (Coords == ATK_XY_SCREEN || (Coords == ATK_XY_PARENT && N.Kind == TNodeKind::MenuWindow))
    *X += Window->x_root(), *Y += Window->y_root();
}

const char* MenuKeyBinding(TNode& N) {
  if (N.Kind != TNodeKind::MenuItem) return nullptr;
  N.Binding = N.Menu->ItemKeyBinding(N.Item);
  return N.Binding.c_str();
}

void MenuOpened(TMenuView& Menu) {
  if (!App || OpenMenu != nullptr) return;
  TNode* W = Add(*App, TNodeKind::MenuWindow);
  W->Menu = &Menu;
  TNode* M = Add(*W, TNodeKind::Menu);
  for (int I = 0; I < Menu.ItemCount(); ++I) {
    Add(*M, TNodeKind::MenuItem)->Item = I;
    if (Menu.DividerAfter(I) && I + 1 < Menu.ItemCount()) Add(*M, TNodeKind::MenuSeparator)->Item = I;
  }
  OpenMenu = W;
  M->Lit = -1;
  ChildrenChanged(*App, *W, true);
  Signal(*W, "create");
  Signal(*W, "activate");
  atk_object_notify_state_change(W->Object, ATK_STATE_ACTIVE, TRUE);
  // The keys go to the menu now, not to the box that opened it.
  Focus(FindNode(Fl::focus()), false);
  Focus(M, true);
  WatchMenu();
}

void WatchMenu() {
  TNode* M = MenuNode();
  if (M == nullptr || M->Menu == nullptr) return;
  const int Now = M->Menu->Selected();
  if (Now == M->Lit) return;
  if (TNode* Old = ItemNode(M->Lit)) {
    atk_object_notify_state_change(Old->Object, ATK_STATE_SELECTED, FALSE);
    Focus(Old, false);
  } else {
    Focus(M, false);
  }
  M->Lit = Now;
  if (TNode* New = ItemNode(Now)) {
    atk_object_notify_state_change(New->Object, ATK_STATE_SELECTED, TRUE);
    Focus(New, true);
  } else {
    Focus(M, true);  // nothing highlighted: the menu itself has the keys
  }
}

void MenuClosed(TMenuView& Menu) {
  if (!App || OpenMenu == nullptr || OpenMenu->Menu != &Menu) return;
  TNode& W = *OpenMenu;
  if (!Stopped) {
    TNode* M = MenuNode();
    TNode* Lit = M != nullptr ? ItemNode(M->Lit) : nullptr;
    Focus(Lit != nullptr ? Lit : M, false);
    atk_object_notify_state_change(W.Object, ATK_STATE_ACTIVE, FALSE);
    Signal(W, "deactivate");
    Signal(W, "destroy");
    ChildrenChanged(*App, W, false);
  }
  Walk(W, [](TNode& N) { N.Menu = nullptr; });
  if (!Stopped) atk_object_notify_state_change(W.Object, ATK_STATE_DEFUNCT, TRUE);
  OpenMenu = nullptr;
  for (size_t I = 0; I < App->Children.size(); ++I)
    if (App->Children[I].get() == &W) {
      App->Children.erase(App->Children.begin() + static_cast<long>(I));
      break;
    }
  // The keys are back with the box.
  if (!Stopped) Focus(FindNode(Fl::focus()), true);
}

}  // namespace Accessibility::detail
