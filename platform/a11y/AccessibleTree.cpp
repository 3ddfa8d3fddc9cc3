// The accessible tree: what each node shows (widget, name, role), how the tree
// is built from the forms, and which label names an edit box.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <climits>

#include "platform/a11y/AccessibleNodes.h"
#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "platform/forms/Forms.h"

namespace Accessibility::detail {

// Maps nodes of the accessible tree to the FLTK widget, name and role they stand for, and builds
// nodes from a form's controls. Label matching, the search by widget and the modal check all start
// from WidgetOf, and each of them handles the null it gives for a node with no widget. Names and
// checked items are read from the controls at each request, so a change of caption needs no update
// here. Host must be set and App built before AddForm runs, since it uses both.
THost* Host = nullptr;
std::unique_ptr<TNode> App;
bool Stopped = false;
const Fl_Widget* LastFocus = nullptr;
TNode* LastWindow = nullptr;
TKnownChange Known;

// ---- what a node shows ----

Fl_Widget* WidgetOf(const TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application:
      return nullptr;
    case TNodeKind::RadioItem: {
      auto* Group = N.Control != nullptr ? static_cast<Fl_Group*>(N.Control->Handle()) : nullptr;
      // The item number doubles as the child index in the FLTK group, so the group's children must
      // stay in item order. The bound covers a node whose item has no widget.
      return Group != nullptr && N.Item < Group->children() ? Group->child(N.Item) : nullptr;
    }
    case TNodeKind::ErrorBox:
      return N.Box != nullptr ? static_cast<Fl_Window*>(N.Box->Handle()) : nullptr;
    case TNodeKind::MenuWindow:
    case TNodeKind::Menu:
      return N.Menu != nullptr ? static_cast<Fl_Window*>(N.Menu->Window()) : nullptr;
    case TNodeKind::MenuItem:
    case TNodeKind::MenuSeparator:
      return nullptr;  // rows of the menu's window, no widgets of their own
    case TNodeKind::BoxText:
    case TNodeKind::BoxButton: {
      auto* Window = N.Box != nullptr ? static_cast<Fl_Window*>(N.Box->Handle()) : nullptr;
      if (Window == nullptr) return nullptr;
      // The box holds its white area, the stop sign, the text, the band, OK.
      for (int I = 0; I < Window->children(); ++I) {
        Fl_Widget* C = Window->child(I);
        if (N.Kind == TNodeKind::BoxButton && dynamic_cast<Fl_Button*>(C) != nullptr) return C;
        // The text is found by position and the button by type, so adding a widget ahead of the
        // text in the box would make this return the wrong one.
        if (N.Kind == TNodeKind::BoxText && I == 2) return C;
      }
      return nullptr;
    }
    default:
      return N.Control != nullptr ? static_cast<Fl_Widget*>(N.Control->Handle()) : nullptr;
  }
}

// A node outlives what it shows: its pointer is nulled when the control, box or menu goes, and
// that null is the whole test. Check it before calling NameOf, which dereferences these pointers.
bool Alive(const TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application:
      return true;
    case TNodeKind::ErrorBox:
    case TNodeKind::BoxText:
    case TNodeKind::BoxButton:
      return N.Box != nullptr;
    case TNodeKind::MenuWindow:
    case TNodeKind::Menu:
    case TNodeKind::MenuItem:
    case TNodeKind::MenuSeparator:
      return N.Menu != nullptr;
    default:
      return N.Control != nullptr;
  }
}

Fl_Input_* InputOf(const TNode& N) {
  // The list box test has to come before the cast below: the handle is taken as an Fl_Input_ only
  // for an edit that is not a list box.
  if (N.Kind != TNodeKind::Edit || N.Control == nullptr || static_cast<const TEdit*>(N.Control)->IsListBox())
    return nullptr;
  return static_cast<Fl_Input_*>(N.Control->Handle());
}

std::string_view TextOf(const TNode& N) {
  const Fl_Input_* Input = InputOf(N);
  if (Input == nullptr || Input->value() == nullptr) return {};
  return {Input->value(), static_cast<size_t>(Input->size())};
}

// Chooses the text source at each call: the host's text for a list box, the node's own Input
// otherwise. A caller should ask again rather than keep the pointer, as an edit can turn into a
// list box.
TTextBox* BoxOf(TNode& N) {
  if (N.Kind != TNodeKind::Edit || N.Control == nullptr) return nullptr;
  auto& Edit = *static_cast<TEdit*>(N.Control);
  if (Edit.IsListBox()) return Host->ListBoxText(Edit);
  return InputOf(N) != nullptr ? &N.Input : nullptr;
}

// Reads at most Most bytes, clamped to the text. With a length of 10, From 2, To 50 and Most 5, To
// becomes 10, the 8 bytes left exceed 5, and bytes 2 to 6 are read. Only such a cut is trimmed to
// whole characters; a range that fits is returned as asked.
std::string ReadText(const TTextBox& Box, uint64_t From, uint64_t To, size_t Most) {
  To = std::min(To, Box.Length());
  if (From >= To) return {};
  const bool Cut = To - From > Most;
  std::string Out(Cut ? Most : static_cast<size_t>(To - From), '\0');
  Box.Read(From, From + Out.size(), Out.data());
  if (Cut) Out.resize(WholeCharacters(Out));
  return Out;
}

TNode* FindNode(const Fl_Widget* W) {
  TNode* Found = nullptr;
  if (W != nullptr && App)
    Walk(*App, [&](TNode& N) {
      // The first match wins. That matters for menus, where the MenuWindow and Menu nodes give the
      // same widget.
      if (Found == nullptr && Alive(N) && N.Kind != TNodeKind::BoxText && WidgetOf(N) == W) Found = &N;
    });
  return Found;
}

// Gives the index of the first button that is on, or -1 for none or no group. The cast is
// unchecked, so the group may hold nothing but buttons.
int CheckedItem(const TNode& Group) {
  auto* G = Group.Control != nullptr ? static_cast<Fl_Group*>(Group.Control->Handle()) : nullptr;
  if (G == nullptr) return -1;
  for (int I = 0; I < G->children(); ++I)
    if (static_cast<Fl_Button*>(G->child(I))->value() != 0) return I;
  return -1;
}

// While a modal box or a menu is open, nothing outside it takes a press, the
// focus or typing, for a screen reader as for the mouse and keyboard.
bool Blocked(const TNode& N) {
  // The order of the tests decides: menu parts stay usable even over a modal box, and an open menu
  // blocks everything else before modal windows are looked at.
  if (IsMenuPart(N)) return false;
  if (OpenMenu != nullptr) return true;
  const Fl_Window* Modal = nullptr;
  for (Fl_Window* W = Fl::first_window(); W != nullptr && Modal == nullptr; W = Fl::next_window(W))
    if (W->modal() && W->shown()) Modal = W;
  if (Modal == nullptr) return false;
  Fl_Widget* W = WidgetOf(N);
  // A window has to stand for itself here, because window() gives the window around a widget,
  // which is null for a top-level one. A node without a widget ends up blocked while a modal
  // window is shown.
  Fl_Window* Top = W == nullptr ? nullptr : W->as_window() != nullptr ? W->as_window() : W->window();
  return Top == nullptr || Top->top_window() != Modal;
}

// ---- building the tree ----


TNode* Add(TNode& Parent, TNodeKind Kind) {
  auto N = std::make_unique<TNode>();
  N->Kind = Kind;
  N->Parent = &Parent;
  // Items have no control of their own, so they borrow their group's; for other kinds the caller
  // sets Control afterwards. Box and Menu are copied from the parent, so a parent needs them set
  // before its children are added.
  N->Control = Parent.Kind == TNodeKind::RadioGroup ? Parent.Control : nullptr;
  N->Box = Parent.Box;
  N->Menu = Parent.Menu;
  N->Object = NewObject(Kind);
  reinterpret_cast<TAccessible*>(N->Object)->Node = N.get();
  Parent.Children.push_back(std::move(N));
  return Parent.Children.back().get();
}

// The items of a group as it has them now.
void SyncItems(TNode& Group) {
  if (Group.Control == nullptr) return;
  const size_t Count = static_cast<TRadioGroup*>(Group.Control)->Items().size();
  // Only a differing count causes a rebuild; renamed items are picked up because NameOf reads them
  // live. A rebuild destroys the old item nodes, so no pointer to one may be kept across this
  // call.
  if (Group.Children.size() == Count) return;
  Group.Children.clear();
  for (size_t I = 0; I < Count; ++I) Add(Group, TNodeKind::RadioItem)->Item = static_cast<int>(I);
  // No answer of CheckedItem equals -2, so the next comparison finds a difference and tells the
  // checked item again.
  Group.Checked = -2;
}

void AddForm(TForm& Form) {
  TNode* F = Add(*App, TNodeKind::Form);
  F->Control = &Form;
  for (TControl* C : Form.Controls()) {
    TNodeKind Kind = TNodeKind::Label;
    switch (Host->Kind(*C)) {
      case TKind::Edit: Kind = TNodeKind::Edit; break;
      case TKind::Button: Kind = TNodeKind::Button; break;
      case TKind::RadioGroup: Kind = TNodeKind::RadioGroup; break;
      default: break;
    }
    TNode* N = Add(*F, Kind);
    // Must come before SyncItems, which returns at once without a control and passes it on to the
    // items.
    N->Control = C;
    if (Kind == TNodeKind::RadioGroup) SyncItems(*N);
  }
}

// ---- labels ----

// The label of an edit box is the text a sighted user reads beside it: the
// label or radio item that begins to its left on the same row (the one
// sharing most of its height).
TNode* LabelOf(TNode& Edit) {
  const Fl_Widget* E = WidgetOf(Edit);
  if (E == nullptr || Edit.Parent == nullptr) return nullptr;
  TNode* Best = nullptr;
  int BestOverlap = 0, BestX = INT_MIN;
  Walk(*Edit.Parent, [&](TNode& N) {
    if (N.Kind != TNodeKind::Label && N.Kind != TNodeKind::RadioItem) return;
    const Fl_Widget* L = WidgetOf(N);
    if (L == nullptr || !L->visible_r() || L->x() >= E->x()) return;
    // A label at y 10 and an edit at y 15, both 20 high, share min(30, 35) - max(10, 15) = 15
    // pixels. Rows that do not meet give zero or less and can't win, as BestOverlap starts at 0.
    // On a tie the label nearer the edit, with the larger x, is taken.
    const int Overlap = std::min(L->y() + L->h(), E->y() + E->h()) - std::max(L->y(), E->y());
    if (Overlap > BestOverlap || (Overlap == BestOverlap && Overlap > 0 && L->x() > BestX)) {
      Best = &N, BestOverlap = Overlap, BestX = L->x();
    }
  });
  return Best;
}

std::vector<TNode*> LabelledBy(TNode& Label) {
  std::vector<TNode*> Edits;
  // Edits are direct children of the form, while a radio item sits one level deeper, below its
  // group. LabelOf is run for each edit, so both directions of the relation agree.
  TNode* Form = Label.Kind == TNodeKind::RadioItem ? Label.Parent->Parent : Label.Parent;
  if (Form == nullptr) return Edits;
  for (auto& C : Form->Children)
    if (C->Kind == TNodeKind::Edit && Alive(*C) && LabelOf(*C) == &Label) Edits.push_back(C.get());
  return Edits;
}

std::string NameOf(TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application:
      return Host->Title();
    case TNodeKind::RadioItem: {
      const auto& Items = static_cast<TRadioGroup*>(N.Control)->Items();
      return N.Item < static_cast<int>(Items.size()) ? Items[static_cast<size_t>(N.Item)] : std::string();
    }
    case TNodeKind::Edit: {
      // The recursion is one step deep, as LabelOf gives only labels and radio items, which are
      // named without looking further.
      if (TNode* Label = LabelOf(N)) return NameOf(*Label);
      // A box with nothing beside it holds the array itself: it goes by the
      // program's name, as a listener knows the program.
      return Host->Title();
    }
    case TNodeKind::ErrorBox:
      return N.Box->Caption();
    case TNodeKind::BoxText:
      return N.Box->Text();
    case TNodeKind::BoxButton:
      return "OK";
    case TNodeKind::MenuItem:
      return N.Menu->ItemName(N.Item);
    case TNodeKind::MenuWindow:
    case TNodeKind::Menu:
    case TNodeKind::MenuSeparator:
      return {};
    default:
      return N.Control->Caption();
  }
}

AtkRole RoleOf(const TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application: return ATK_ROLE_APPLICATION;
    case TNodeKind::Form: return ATK_ROLE_FRAME;
    case TNodeKind::Label: return ATK_ROLE_LABEL;
    case TNodeKind::Edit: return ATK_ROLE_ENTRY;
    case TNodeKind::Button: return ATK_ROLE_PUSH_BUTTON;
    case TNodeKind::RadioGroup: return ATK_ROLE_PANEL;
    case TNodeKind::RadioItem: return ATK_ROLE_RADIO_BUTTON;
    case TNodeKind::ErrorBox: return ATK_ROLE_ALERT;
    case TNodeKind::BoxText: return ATK_ROLE_LABEL;
    case TNodeKind::BoxButton: return ATK_ROLE_PUSH_BUTTON;
    case TNodeKind::MenuWindow: return ATK_ROLE_WINDOW;
    case TNodeKind::Menu: return ATK_ROLE_MENU;
    case TNodeKind::MenuItem: return ATK_ROLE_MENU_ITEM;
    case TNodeKind::MenuSeparator: return ATK_ROLE_SEPARATOR;
  }
  return ATK_ROLE_UNKNOWN;
}

bool IsWindow(const TNode& N) {
  return N.Kind == TNodeKind::Form || N.Kind == TNodeKind::ErrorBox || N.Kind == TNodeKind::MenuWindow;
}

bool Focusable(const TNode& N) {
  return N.Kind == TNodeKind::Edit || N.Kind == TNodeKind::Button || N.Kind == TNodeKind::RadioItem ||
         N.Kind == TNodeKind::BoxButton;
}

}  // namespace Accessibility::detail
