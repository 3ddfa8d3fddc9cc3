// The ATK objects of the form library's controls and the application root that
// the bus bridge serves: the tree, names, relations, states, text, actions and
// events. Built as a module of its own (see Accessibility.h).
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <atspi/atspi.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Accessibility.h"
#include "platform/forms/AccessibleText.h"
#include "platform/forms/ErrorBoxWatcher.h"
#include "platform/forms/Forms.h"
#include "platform/forms/GLibLoop.h"

namespace Accessibility {

namespace {

// Presents the program's forms and error boxes to the screen reader as a tree of ATK objects, one
// per node, and tells it when they change. Requests arrive as ATK calls, which find their node
// through NodeOf and read the live FLTK widget. Changes go the other way: TLayer hears of edits,
// destroyed controls and error boxes from the form library, while Watch compares focus, carets,
// checked items and windows with what was told last. An edit is told in two halves, EditChanging
// before the text changes and EditChanged after it. The start function builds the tree before the
// bridge asks for its root; after Stop, pointers are still cleared but nothing more is signalled.
enum class TNodeKind { Application, Form, Label, Edit, Button, RadioGroup, RadioItem, ErrorBox, BoxText, BoxButton };

struct TNode;

// The instance of every ATK type here: ATK's object and the node it shows.
struct TAccessible {
  // Has to stay the first member: GObject works on the same memory as an AtkObject, and the casts
  // between the two rely on a shared address.
  AtkObject Parent;
  TNode* Node;
};
struct TAccessibleClass {
  AtkObjectClass Parent;
};

// Parents own their children through unique_ptr, so a node's address stays fixed while its
// siblings come and go. That lets Parent, the ATK object's Node and LastWindow be plain pointers.
struct TNode {
  TNodeKind Kind;
  TNode* Parent = nullptr;
  std::vector<std::unique_ptr<TNode>> Children;
  AtkObject* Object = nullptr;  // one reference, ours
  TControl* Control = nullptr;  // the form, the control, or an item's group
  // The index in the group for a radio item, both among its Items and among the FLTK children; -1
  // for other kinds.
  int Item = -1;
  TErrorBoxView* Box = nullptr;
  // ATK takes a borrowed pointer from get_name, so the string has to live on in the node after the
  // call returns.
  std::string Name;  // what get_name handed out last

  // An edit box: its offsets, and what it was before a change.
  TTextIndex Index;
  // Byte positions last told to the listener, not character offsets. The -1 differs from any real
  // position, so the first CaretMoved tells the caret.
  int Caret = -1, Mark = -1;
  // Taken by EditChanging and used by EditChanged to work out how much went away, since by then
  // the old text is gone from the widget.
  size_t OldSize = 0, OldChars = 0;
  int OldPosition = 0, OldMark = 0;
  std::string Captured;  // old bytes [CapturedFrom, CapturedFrom + size)
  size_t CapturedFrom = 0;
  bool HaveCapture = false;

  // Starts at -2, which CheckedItem never returns, so that even a group with nothing checked (-1)
  // counts as a change the first time.
  int Checked = -2;  // a radio group: the item last told as checked
  bool Shown = false;  // a window: last told as shown

  // Children go first, while this node is still whole. The screen reader's side may hold further
  // references to the ATK object, so it can outlive the node; nulling its Node turns later calls
  // into answers for a defunct object instead of reads of freed memory.
  ~TNode() {
    Children.clear();
    if (Object != nullptr) {
      reinterpret_cast<TAccessible*>(Object)->Node = nullptr;
      g_object_unref(Object);
    }
  }
};

THost* Host = nullptr;
std::unique_ptr<TNode> App;
bool Stopped = false;
// Compared as an address and never dereferenced, because the widget may have been destroyed since
// it was stored.
const Fl_Widget* LastFocus = nullptr;
TNode* LastWindow = nullptr;
// Each entry holds a reference taken in DoAction, which RunActions releases, so an object cannot
// vanish while its press is waiting.
std::vector<AtkObject*> PendingActions;
// A change the layer makes itself (through editable text): its bytes are known.
struct TKnownChange {
  const TEdit* Edit = nullptr;
  size_t At = 0, Removed = 0, Inserted = 0;
} Known;

// Null once the node has been destroyed, so callers test the result before use.
TNode* NodeOf(gpointer Object) { return reinterpret_cast<TAccessible*>(Object)->Node; }

// ---- what a node shows ----

Fl_Widget* WidgetOf(const TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application:
      return nullptr;
    case TNodeKind::RadioItem: {
      auto* Group = N.Control != nullptr ? static_cast<Fl_Group*>(N.Control->Handle()) : nullptr;
      // Fewer FLTK children than items gives null rather than a read past the end of the group.
      return Group != nullptr && N.Item < Group->children() ? Group->child(N.Item) : nullptr;
    }
    case TNodeKind::ErrorBox:
      return N.Box != nullptr ? static_cast<Fl_Window*>(N.Box->Handle()) : nullptr;
    case TNodeKind::BoxText:
    case TNodeKind::BoxButton: {
      auto* Window = N.Box != nullptr ? static_cast<Fl_Window*>(N.Box->Handle()) : nullptr;
      if (Window == nullptr) return nullptr;
      // The box holds its white area, the stop sign, the text, the band, OK.
      for (int I = 0; I < Window->children(); ++I) {
        Fl_Widget* C = Window->child(I);
        // The button is recognised by its type and the text by its place, so only the text depends
        // on the order of the children.
        if (N.Kind == TNodeKind::BoxButton && dynamic_cast<Fl_Button*>(C) != nullptr) return C;
        if (N.Kind == TNodeKind::BoxText && I == 2) return C;
      }
      return nullptr;
    }
    default:
      return N.Control != nullptr ? static_cast<Fl_Widget*>(N.Control->Handle()) : nullptr;
  }
}

// Destroyed controls and closed boxes leave a null pointer behind. Callers check this before
// NameOf or a cast of Control, since an edit or label whose control has gone stays in the tree as
// a dead node.
bool Alive(const TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application:
      return true;
    case TNodeKind::ErrorBox:
    case TNodeKind::BoxText:
    case TNodeKind::BoxButton:
      return N.Box != nullptr;
    default:
      return N.Control != nullptr;
  }
}

Fl_Input_* InputOf(const TNode& N) {
  return N.Kind == TNodeKind::Edit && N.Control != nullptr ? static_cast<Fl_Input_*>(N.Control->Handle()) : nullptr;
}

// The view points into the widget's own buffer, so it is good only until the text changes; take a
// new one after an edit. The length comes from size(), which keeps bytes after an embedded zero.
std::string_view TextOf(const TNode& N) {
  const Fl_Input_* Input = InputOf(N);
  if (Input == nullptr || Input->value() == nullptr) return {};
  return {Input->value(), static_cast<size_t>(Input->size())};
}

// The node is visited before its children are iterated, so a visitor may rebuild the children of
// the node it is given, as Watch does through SyncItems. It must not change the list of a node
// further up, whose loop is still running.
void Walk(TNode& N, const auto& Visit) {
  Visit(N);
  for (auto& C : N.Children) Walk(*C, Visit);
}

// Searches the whole tree and keeps the first match. W is only compared, so a pointer to a
// destroyed widget does no harm here.
TNode* FindNode(const Fl_Widget* W) {
  TNode* Found = nullptr;
  if (W != nullptr && App)
    Walk(*App, [&](TNode& N) {
      if (Found == nullptr && Alive(N) && N.Kind != TNodeKind::BoxText && WidgetOf(N) == W) Found = &N;
    });
  return Found;
}

int CheckedItem(const TNode& Group) {
  auto* G = Group.Control != nullptr ? static_cast<Fl_Group*>(Group.Control->Handle()) : nullptr;
  if (G == nullptr) return -1;
  for (int I = 0; I < G->children(); ++I)
    if (static_cast<Fl_Button*>(G->child(I))->value() != 0) return I;
  return -1;
}

// While a modal box is open, nothing outside it takes a press, the focus or
// typing, for a screen reader as for the mouse and keyboard.
bool Blocked(const TNode& N) {
  const Fl_Window* Modal = nullptr;
  for (Fl_Window* W = Fl::first_window(); W != nullptr && Modal == nullptr; W = Fl::next_window(W))
    if (W->modal() && W->shown()) Modal = W;
  // The first modal window that is shown decides; with none, nothing is blocked. Otherwise a node
  // passes only if its top window is that modal window, and a node without a widget is blocked.
  if (Modal == nullptr) return false;
  Fl_Widget* W = WidgetOf(N);
  Fl_Window* Top = W == nullptr ? nullptr : W->as_window() != nullptr ? W->as_window() : W->window();
  return Top == nullptr || Top->top_window() != Modal;
}

// ---- building the tree ----

AtkObject* NewObject(TNodeKind Kind);

TNode* Add(TNode& Parent, TNodeKind Kind) {
  auto N = std::make_unique<TNode>();
  N->Kind = Kind;
  N->Parent = &Parent;
  // A radio item works through its group's control plus an item number. For the rest, Control is
  // still null when this returns and the caller fills it in.
  N->Control = Parent.Kind == TNodeKind::RadioGroup ? Parent.Control : nullptr;
  N->Box = Parent.Box;
  N->Object = NewObject(Kind);
  // The link back from the ATK object; without it NodeOf would give null and the object would
  // answer as defunct.
  reinterpret_cast<TAccessible*>(N->Object)->Node = N.get();
  Parent.Children.push_back(std::move(N));
  return Parent.Children.back().get();
}

// The items of a group as it has them now.
void SyncItems(TNode& Group) {
  if (Group.Control == nullptr) return;
  const size_t Count = static_cast<TRadioGroup*>(Group.Control)->Items().size();
  // Called from requests and from each Watch round, so an unchanged count has to cost little. When
  // it differs, all item nodes are replaced, and objects a listener still holds for the old ones
  // become defunct.
  if (Group.Children.size() == Count) return;
  Group.Children.clear();
  for (size_t I = 0; I < Count; ++I) Add(Group, TNodeKind::RadioItem)->Item = static_cast<int>(I);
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
    // Set before SyncItems, which needs the group's control to count the items.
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
    // Height shared by the two rows. A label spanning y 40 to 60 beside an edit spanning 50 to 75
    // gives 60 - 50 = 10; one spanning 0 to 20 gives -30 and is passed over.
    const int Overlap = std::min(L->y() + L->h(), E->y() + E->h()) - std::max(L->y(), E->y());
    if (Overlap > BestOverlap || (Overlap == BestOverlap && Overlap > 0 && L->x() > BestX)) {
      Best = &N, BestOverlap = Overlap, BestX = L->x();
    }
  });
  return Best;
}

std::vector<TNode*> LabelledBy(TNode& Label) {
  std::vector<TNode*> Edits;
  // A radio item's parent is its group, so the form is one step further up. Only the form's direct
  // children are searched, which is where AddForm puts the edits.
  TNode* Form = Label.Kind == TNodeKind::RadioItem ? Label.Parent->Parent : Label.Parent;
  if (Form == nullptr) return Edits;
  for (auto& C : Form->Children)
    if (C->Kind == TNodeKind::Edit && Alive(*C) && LabelOf(*C) == &Label) Edits.push_back(C.get());
  return Edits;
}

// The node must be alive: apart from the application and the fixed button name, the branches go
// through Control or Box without a null test. GetName makes that check first.
std::string NameOf(TNode& N) {
  switch (N.Kind) {
    case TNodeKind::Application:
      return Host->Title();
    case TNodeKind::RadioItem: {
      const auto& Items = static_cast<TRadioGroup*>(N.Control)->Items();
      return N.Item < static_cast<int>(Items.size()) ? Items[static_cast<size_t>(N.Item)] : std::string();
    }
    case TNodeKind::Edit: {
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
  }
  return ATK_ROLE_UNKNOWN;
}

bool IsWindow(const TNode& N) { return N.Kind == TNodeKind::Form || N.Kind == TNodeKind::ErrorBox; }

bool Focusable(const TNode& N) {
  return N.Kind == TNodeKind::Edit || N.Kind == TNodeKind::Button || N.Kind == TNodeKind::RadioItem ||
         N.Kind == TNodeKind::BoxButton;
}

// ---- AtkObject ----

const gchar* GetName(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) return nullptr;
  // The pointer returned below stays valid until the name of this same node is asked again or the
  // node is destroyed.
  N->Name = NameOf(*N);
  return N->Name.c_str();
}

AtkObject* GetParent(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  // Gives the parent without adding a reference, unlike RefChild, whose caller owns the one it
  // gets.
  return N != nullptr && N->Parent != nullptr ? N->Parent->Object : nullptr;
}

gint GetNChildren(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) return 0;
  // The group may have gained or lost items since the last round, so the count is brought up to
  // date first. RefChild does the same, which keeps index and count in step.
  if (N->Kind == TNodeKind::RadioGroup) SyncItems(*N);
  return static_cast<gint>(N->Children.size());
}

AtkObject* RefChild(AtkObject* Object, gint I) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N) || I < 0) return nullptr;
  if (N->Kind == TNodeKind::RadioGroup) SyncItems(*N);
  if (static_cast<size_t>(I) >= N->Children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(N->Children[static_cast<size_t>(I)]->Object));
}

gint GetIndexInParent(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || N->Parent == nullptr) return -1;
  const auto& Siblings = N->Parent->Children;
  for (size_t I = 0; I < Siblings.size(); ++I)
    if (Siblings[I].get() == N) return static_cast<gint>(I);
  return -1;
}

AtkRole GetRole(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  return N != nullptr ? RoleOf(*N) : ATK_ROLE_UNKNOWN;
}

AtkStateSet* RefStateSet(AtkObject* Object) {
  AtkStateSet* Set = atk_state_set_new();
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) {
    // Also covers an object whose node is gone, so a listener holding on to an old object learns
    // that it is dead.
    atk_state_set_add_state(Set, ATK_STATE_DEFUNCT);
    return Set;
  }
  if (N->Kind == TNodeKind::Application) return Set;
  Fl_Widget* W = WidgetOf(*N);
  if (W == nullptr) return Set;
  Fl_Window* Top = W->as_window() != nullptr ? W->as_window() : W->window();
  if (Top != nullptr) Top = Top->top_window();
  if (W->active_r()) {
    atk_state_set_add_state(Set, ATK_STATE_ENABLED);
    atk_state_set_add_state(Set, ATK_STATE_SENSITIVE);
  }
  // VISIBLE reflects the widget's own flag. SHOWING also needs its parents visible and its top
  // window shown, so a visible label in a hidden form has the first and not the second.
  if (W->visible()) atk_state_set_add_state(Set, ATK_STATE_VISIBLE);
  if (W->visible_r() && Top != nullptr && Top->shown()) atk_state_set_add_state(Set, ATK_STATE_SHOWING);
  if (Focusable(*N)) {
    atk_state_set_add_state(Set, ATK_STATE_FOCUSABLE);
    if (Fl::focus() == W) atk_state_set_add_state(Set, ATK_STATE_FOCUSED);
  }
  switch (N->Kind) {
    case TNodeKind::Edit:
      if (!static_cast<Fl_Input_*>(W)->readonly()) atk_state_set_add_state(Set, ATK_STATE_EDITABLE);
      atk_state_set_add_state(Set, ATK_STATE_SINGLE_LINE);
      break;
    case TNodeKind::RadioItem:
      atk_state_set_add_state(Set, ATK_STATE_CHECKABLE);
      if (static_cast<Fl_Button*>(W)->value() != 0) atk_state_set_add_state(Set, ATK_STATE_CHECKED);
      break;
    case TNodeKind::Form:
    case TNodeKind::ErrorBox:
      // Follows LastWindow, which Watch updates along with its activate signals, so the state
      // agrees with the events already sent.
      if (N == LastWindow) atk_state_set_add_state(Set, ATK_STATE_ACTIVE);
      if (N->Kind == TNodeKind::ErrorBox) atk_state_set_add_state(Set, ATK_STATE_MODAL);
      else atk_state_set_add_state(Set, ATK_STATE_RESIZABLE);
      break;
    default:
      break;
  }
  return Set;
}

void AddRelation(AtkRelationSet* Set, AtkRelationType Type, const std::vector<TNode*>& Targets) {
  if (Targets.empty()) return;
  std::vector<AtkObject*> Objects;
  for (TNode* T : Targets) Objects.push_back(T->Object);
  AtkRelation* R = atk_relation_new(Objects.data(), static_cast<gint>(Objects.size()), Type);
  atk_relation_set_add(Set, R);
  // The set has taken its own reference, so ours is given back; keeping it would leak the
  // relation.
  g_object_unref(R);
}

AtkRelationSet* RefRelationSet(AtkObject* Object) {
  AtkRelationSet* Set = atk_relation_set_new();
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) return Set;
  if (N->Kind == TNodeKind::Edit) {
    // The reverse of LABEL_FOR below. Both rest on LabelOf, so if the edit names a label, that
    // label names the edit.
    if (TNode* Label = LabelOf(*N)) AddRelation(Set, ATK_RELATION_LABELLED_BY, {Label});
  }
  if (N->Kind == TNodeKind::Label || N->Kind == TNodeKind::RadioItem)
    AddRelation(Set, ATK_RELATION_LABEL_FOR, LabelledBy(*N));
  if (N->Kind == TNodeKind::RadioItem) {
    std::vector<TNode*> Members;
    // The members include the item itself, so a listener can count the whole group from any one of
    // them.
    for (auto& Item : N->Parent->Children) Members.push_back(Item.get());
    AddRelation(Set, ATK_RELATION_MEMBER_OF, Members);
  }
  if (N->Kind == TNodeKind::ErrorBox && N->Children.size() > 0)
    AddRelation(Set, ATK_RELATION_DESCRIBED_BY, {N->Children[0].get()});
  // Pairs with DESCRIBED_BY above, which takes Children[0]; this works because ErrorBoxOpened adds
  // the text before the button.
  if (N->Kind == TNodeKind::BoxText) AddRelation(Set, ATK_RELATION_DESCRIPTION_FOR, {N->Parent});
  return Set;
}

void ObjectClassInit(gpointer Class, gpointer) {
  auto* C = ATK_OBJECT_CLASS(Class);
  C->get_name = GetName;
  C->get_parent = GetParent;
  C->get_n_children = GetNChildren;
  C->ref_child = RefChild;
  C->get_index_in_parent = GetIndexInParent;
  C->get_role = GetRole;
  C->ref_state_set = RefStateSet;
  C->ref_relation_set = RefRelationSet;
}

// ---- AtkComponent ----

void Extents(AtkComponent* Component, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords) {
  *X = *Y = *W = *H = 0;
  TNode* N = NodeOf(Component);
  // A dead node or one without a widget keeps the zero rectangle set above.
  Fl_Widget* Widget = N != nullptr && Alive(*N) ? WidgetOf(*N) : nullptr;
  if (Widget == nullptr) return;
  // A window's children are placed in its coordinates; a window in the screen's.
  Fl_Window* Top = Widget->as_window() != nullptr ? Widget->as_window() : Widget->window();
  const bool IsTop = Widget->as_window() != nullptr;
  *W = Widget->w(), *H = Widget->h();
  *X = IsTop ? 0 : Widget->x();
  *Y = IsTop ? 0 : Widget->y();
  // Adds the window's place on the screen. A widget at x 20 in a window at 300 is told as 320; the
  // window itself starts from 0 and gives 300.
  if (Coords == ATK_XY_SCREEN && Top != nullptr) *X += Top->x_root(), *Y += Top->y_root();
  if (Coords == ATK_XY_PARENT && N->Parent != nullptr && !IsWindow(*N->Parent) && !IsTop) {
    // FLTK places a radio item relative to the window, not to its group, so the group's own
    // position is taken off. Children of a window are relative to it already and skip this.
    if (Fl_Widget* P = WidgetOf(*N->Parent)) *X -= P->x(), *Y -= P->y();
  }
  if (Coords == ATK_XY_PARENT && IsTop) *X = Top->x_root(), *Y = Top->y_root();
}

gboolean GrabFocus(AtkComponent* Component) {
  TNode* N = NodeOf(Component);
  Fl_Widget* W = N != nullptr && Alive(*N) ? WidgetOf(*N) : nullptr;
  // Blocked comes before the window branch too, so a form cannot be brought forward from behind a
  // modal box.
  if (W == nullptr || Blocked(*N)) return FALSE;
  if (IsWindow(*N)) {
    static_cast<Fl_Window*>(W)->show();
    return TRUE;
  }
  return Focusable(*N) && W->take_focus() != 0 ? TRUE : FALSE;
}

AtkLayer Layer(AtkComponent* Component) {
  TNode* N = NodeOf(Component);
  return N != nullptr && IsWindow(*N) ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void ComponentInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkComponentIface*>(Iface);
  I->get_extents = Extents;
  I->grab_focus = GrabFocus;
  I->get_layer = Layer;
}

// ---- AtkAction ----

// Actions run from FLTK's loop, after the request has had its answer: a press
// may open the error box, whose own loop must not run inside GLib's dispatch.
void RunActions(void*) {
  std::vector<AtkObject*> Now;
  // The list is emptied before anything runs, because a press can run FLTK's loop and queue
  // further actions; iterating over PendingActions itself would break when it grows.
  Now.swap(PendingActions);
  for (AtkObject* Object : Now) {
    TNode* N = NodeOf(Object);
    // Checked again although DoAction did so: between request and run the control may have gone, a
    // modal box may have opened, or an earlier action of this batch may have caused either.
    if (N != nullptr && Alive(*N) && !Stopped && !Blocked(*N)) {
      if (N->Kind == TNodeKind::Button) Host->Click(*static_cast<TButton*>(N->Control));
      else if (N->Kind == TNodeKind::RadioItem) Host->SetItemIndex(*static_cast<TRadioGroup*>(N->Control), N->Item);
      else if (N->Kind == TNodeKind::BoxButton) N->Box->Close();
    }
    // Releases the reference from DoAction whether or not the action ran. It uses Object and not
    // N, as the press may have destroyed the node.
    g_object_unref(Object);
  }
}

gboolean DoAction(AtkAction* Action, gint I) {
  TNode* N = NodeOf(Action);
  if (N == nullptr || !Alive(*N) || I != 0 || Blocked(*N)) return FALSE;
  if (Fl_Widget* W = WidgetOf(*N); W == nullptr || !W->active_r()) return FALSE;
  PendingActions.push_back(ATK_OBJECT(g_object_ref(Action)));
  Fl::add_timeout(0.0, RunActions);
  // TRUE means queued, not done. Several requests before the next round each add a timeout; the
  // first to fire runs them all and the others find an empty list.
  return TRUE;
}
gint NActions(AtkAction*) { return 1; }
const gchar* ActionName(AtkAction*, gint I) { return I == 0 ? "click" : nullptr; }

void ActionInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkActionIface*>(Iface);
  I->do_action = DoAction;
  I->get_n_actions = NActions;
  I->get_name = ActionName;
}

// ---- AtkText ----

struct TTextView {
  // Null for anything but a live edit box; the other methods use Node and Text without a check, so
  // callers test it first.
  TNode* Node = nullptr;
  std::string_view Text;
  // ATK counts characters and FLTK bytes. In "aéb" character 2 is byte 3, since é takes two bytes.
  // Zero and negative offsets both mean the start.
  size_t Byte(gint Char) const { return Char <= 0 ? 0 : Node->Index.ByteOf(Text, static_cast<size_t>(Char)); }
  // Capped at INT_MAX because ATK offsets are ints while the index works in size_t.
  gint Char(size_t Byte) const { return static_cast<gint>(std::min<size_t>(Node->Index.CharOf(Text, Byte), INT_MAX)); }
  gint Count() const { return static_cast<gint>(std::min<size_t>(Node->Index.CharCount(Text), INT_MAX)); }
  // Needs From <= To: the difference is unsigned and would wrap to a huge length. The new string
  // belongs to the caller, who frees it with g_free.
  gchar* Copy(size_t From, size_t To) const { return g_strndup(Text.data() + From, To - From); }
};

TTextView ViewOf(gpointer Object) {
  TTextView V;
  TNode* N = NodeOf(Object);
  if (N != nullptr && InputOf(*N) != nullptr) V.Node = N, V.Text = TextOf(*N);
  return V;
}

gchar* GetText(AtkText* Text, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return g_strdup("");
  const size_t From = V.Byte(Start);
  const size_t To = End < 0 ? V.Text.size() : V.Byte(End);
  // An End before Start gives an empty string, as max lifts To to From and keeps the length from
  // wrapping. A negative End was already taken as the end of the text.
  return V.Copy(From, std::max(From, To));
}

gint CharacterCount(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? V.Count() : 0;
}

gunichar CharacterAt(AtkText* Text, gint Offset) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? CodePointAt(V.Text, V.Byte(Offset)) : 0;
}

gchar* Piece(AtkText* Text, gint Offset, TBoundary B, TWhere Where, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = *End = 0;
  if (V.Node == nullptr) return g_strdup("");
  // The piece is found in bytes and turned back into character offsets, so Start and End always
  // describe exactly the string returned.
  const auto [From, To] = TextPiece(V.Text, V.Byte(Offset), B, Where);
  *Start = V.Char(From);
  *End = V.Char(To);
  return V.Copy(From, To);
}

TBoundary BoundaryOf(AtkTextBoundary B) {
  switch (B) {
    case ATK_TEXT_BOUNDARY_CHAR: return TBoundary::Char;
    case ATK_TEXT_BOUNDARY_WORD_START: return TBoundary::WordStart;
    case ATK_TEXT_BOUNDARY_WORD_END: return TBoundary::WordEnd;
    case ATK_TEXT_BOUNDARY_SENTENCE_START: return TBoundary::SentenceStart;
    case ATK_TEXT_BOUNDARY_SENTENCE_END: return TBoundary::SentenceEnd;
    case ATK_TEXT_BOUNDARY_LINE_START: return TBoundary::LineStart;
    // LINE_END arrives here, as would a value outside the listed ones.
    default: return TBoundary::LineEnd;
  }
}

gchar* TextAt(AtkText* T, gint Offset, AtkTextBoundary B, gint* S, gint* E) {
  return Piece(T, Offset, BoundaryOf(B), TWhere::At, S, E);
}
gchar* TextBefore(AtkText* T, gint Offset, AtkTextBoundary B, gint* S, gint* E) {
  return Piece(T, Offset, BoundaryOf(B), TWhere::Before, S, E);
}
gchar* TextAfter(AtkText* T, gint Offset, AtkTextBoundary B, gint* S, gint* E) {
  return Piece(T, Offset, BoundaryOf(B), TWhere::After, S, E);
}
gchar* StringAt(AtkText* T, gint Offset, AtkTextGranularity G, gint* S, gint* E) {
  // Granularities name a unit without saying which edge counts, so each maps to the boundary at
  // its start. Lines, paragraphs and other values share LineStart.
  const TBoundary B = G == ATK_TEXT_GRANULARITY_CHAR   ? TBoundary::Char
                      : G == ATK_TEXT_GRANULARITY_WORD ? TBoundary::WordStart
                      : G == ATK_TEXT_GRANULARITY_SENTENCE ? TBoundary::SentenceStart
                                                           : TBoundary::LineStart;
  return Piece(T, Offset, B, TWhere::At, S, E);
}

gint CaretOffset(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr ? V.Char(static_cast<size_t>(InputOf(*V.Node)->position())) : 0;
}

gboolean SetCaret(AtkText* Text, gint Offset) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return FALSE;
  const int B = static_cast<int>(V.Byte(Offset));
  // Both ends are set to the same byte, which moves the caret and drops a selection.
  InputOf(*V.Node)->position(B, B);
  return TRUE;
}

gint NSelections(AtkText* Text) {
  const TTextView V = ViewOf(Text);
  return V.Node != nullptr && InputOf(*V.Node)->position() != InputOf(*V.Node)->mark() ? 1 : 0;
}

gchar* Selection(AtkText* Text, gint I, gint* Start, gint* End) {
  const TTextView V = ViewOf(Text);
  *Start = *End = 0;
  if (V.Node == nullptr || I != 0) return nullptr;
  const Fl_Input_* Input = InputOf(*V.Node);
  // The caret may stand at either end, so the two are sorted before they are reported. Equal
  // positions mean no selection, told as null with both offsets 0.
  const auto From = static_cast<size_t>(std::min(Input->position(), Input->mark()));
  const auto To = static_cast<size_t>(std::max(Input->position(), Input->mark()));
  if (From == To) return nullptr;
  *Start = V.Char(From), *End = V.Char(To);
  return V.Copy(From, To);
}

gboolean SetSelection(AtkText* Text, gint I, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr || I != 0) return FALSE;
  // The first argument is the caret and the second the mark, so the caret lands at End, as after a
  // selection made from Start forwards.
  InputOf(*V.Node)->position(static_cast<int>(V.Byte(End)), static_cast<int>(V.Byte(Start)));
  return TRUE;
}
// A box has a single selection, so adding one replaces what was selected.
gboolean AddSelection(AtkText* Text, gint Start, gint End) { return SetSelection(Text, 0, Start, End); }
gboolean RemoveSelection(AtkText* Text, gint I) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr || I != 0) return FALSE;
  Fl_Input_* Input = InputOf(*V.Node);
  // The mark is brought to the caret, which therefore stays where it was.
  Input->position(Input->position(), Input->position());
  return TRUE;
}

// Where a character is drawn when the box shows its text from the start (a
// box scrolled along a long text reports its whole width).
void CharacterExtents(AtkText* Text, gint Offset, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords) {
  // Fills in the whole box first; each early return below leaves that as the answer.
  Extents(ATK_COMPONENT(Text), X, Y, W, H, Coords);
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return;
  Fl_Input_* Input = InputOf(*V.Node);
  const size_t B = V.Byte(Offset);
  // The width of everything before the character is measured at each call, so the cost grows with
  // the offset; past 4096 bytes the box's extents are given instead.
  if (B >= V.Text.size() || B > 4096) return;
  // Measuring uses FLTK's current font, so it has to be the box's own before the fl_width calls.
  fl_font(Input->textfont(), Input->textsize());
  const int Inset = Fl::box_dx(Input->box()) + 3;
  const int Before = static_cast<int>(fl_width(V.Text.data(), static_cast<int>(B)));
  const int Width = static_cast<int>(fl_width(V.Text.data() + B, static_cast<int>(CharLength(V.Text, B))));
  // With an inset of 5 in a box 100 wide, a character has to end by pixel 95; one reaching further
  // keeps the whole box as its extents.
  if (Inset + Before + Width > Input->w() - Inset) return;
  *X += Inset + Before;
  *W = Width;
}

void TextInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkTextIface*>(Iface);
  I->get_text = GetText;
  I->get_text_after_offset = TextAfter;
  I->get_text_at_offset = TextAt;
  I->get_text_before_offset = TextBefore;
  I->get_string_at_offset = StringAt;
  I->get_character_at_offset = CharacterAt;
  I->get_character_count = CharacterCount;
  I->get_caret_offset = CaretOffset;
  I->set_caret_offset = SetCaret;
  I->get_n_selections = NSelections;
  I->get_selection = Selection;
  I->add_selection = AddSelection;
  I->remove_selection = RemoveSelection;
  I->set_selection = SetSelection;
  I->get_character_extents = CharacterExtents;
}

// ---- AtkEditableText: each change as typing would make it ----

void ReplaceKnown(TEdit& Edit, int From, int To, std::string_view Text) {
  // EditChanged relies on these bytes only if they fit the sizes it sees, and falls back to
  // comparing the texts otherwise. Clearing it afterwards keeps a later typed change from being
  // matched against an old range.
  Known = {&Edit, static_cast<size_t>(From), static_cast<size_t>(To - From), Text.size()};
  Host->ReplaceText(Edit, From, To, Text);
  Known = {};
}

TEdit* EditOf(gpointer Object) {
  TNode* N = NodeOf(Object);
  // The gate for every editing call: the box must be live, writable and not behind a modal box.
  // CopyText does without it, since copying changes nothing.
  return N != nullptr && InputOf(*N) != nullptr && !InputOf(*N)->readonly() && !Blocked(*N)
             ? static_cast<TEdit*>(N->Control)
             : nullptr;
}

void SetContents(AtkEditableText* Text, const gchar* String) {
  if (TEdit* Edit = EditOf(Text))
    ReplaceKnown(*Edit, 0, InputOf(*NodeOf(Text))->size(), String != nullptr ? String : "");
}

void InsertText(AtkEditableText* Text, const gchar* String, gint Length, gint* Position) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr || String == nullptr) return;
  const TTextView V = ViewOf(Text);
  const std::string_view New(String, Length < 0 ? std::string_view(String).size() : static_cast<size_t>(Length));
  const int At = static_cast<int>(V.Byte(*Position));
  ReplaceKnown(*Edit, At, At, New);
  // The replacement can move or free the buffer V looks into, so the new position is worked out
  // from a new view.
  const TTextView After = ViewOf(Text);
  *Position = After.Char(static_cast<size_t>(At) + New.size());
}

void DeleteText(AtkEditableText* Text, gint Start, gint End) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr) return;
  const TTextView V = ViewOf(Text);
  const size_t From = V.Byte(Start), To = End < 0 ? V.Text.size() : V.Byte(End);
  // An empty or reversed range does nothing, and so sends no change.
  if (To > From) ReplaceKnown(*Edit, static_cast<int>(From), static_cast<int>(To), "");
}

void CopyText(AtkEditableText* Text, gint Start, gint End) {
  const TTextView V = ViewOf(Text);
  if (V.Node == nullptr) return;
  const size_t From = V.Byte(Start), To = End < 0 ? V.Text.size() : V.Byte(End);
  if (To > From) Host->CopyText(V.Text.substr(From, To - From));
}

void CutText(AtkEditableText* Text, gint Start, gint End) {
  if (EditOf(Text) == nullptr) return;
  // Copying has to come first, as the text is gone once DeleteText returns.
  CopyText(Text, Start, End);
  DeleteText(Text, Start, End);
}

void PasteText(AtkEditableText* Text, gint Position) {
  TEdit* Edit = EditOf(Text);
  if (Edit == nullptr) return;
  const TTextView V = ViewOf(Text);
  Fl_Input_* Input = InputOf(*V.Node);
  const int At = static_cast<int>(V.Byte(Position));
  // The caret goes to the requested place first and any selection is dropped, so the paste inserts
  // there and replaces nothing.
  Input->position(At, At);
  Fl::paste(*Input, 1);  // arrives as the box's own paste
}

void EditableInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkEditableTextIface*>(Iface);
  I->set_text_contents = SetContents;
  I->insert_text = InsertText;
  I->delete_text = DeleteText;
  I->copy_text = CopyText;
  I->cut_text = CutText;
  I->paste_text = PasteText;
}

void WindowInit(gpointer, gpointer) {}  // AtkWindow: only its signals

// ---- the types ----

GType RegisterType(GType Parent, const char* Name, GClassInitFunc ClassInit) {
  // The sizes cover the whole structs, ATK's part included, so GObject allocates room for Node as
  // well. New instances are zero-filled, which leaves Node null until it is linked.
  GTypeInfo Info{};
  Info.class_size = sizeof(TAccessibleClass);
  Info.class_init = ClassInit;
  Info.instance_size = sizeof(TAccessible);
  return g_type_register_static(Parent, Name, &Info, static_cast<GTypeFlags>(0));
}

void AddInterface(GType Type, GType Interface, GInterfaceInitFunc Init) {
  const GInterfaceInfo Info{Init, nullptr, nullptr};
  g_type_add_interface_static(Type, Interface, &Info);
}

struct TTypes {
  GType Object, Widget, Action, Text, Window;
};

const TTypes& Types() {
  // Type names can be registered only once per process, so the static runs this a single time.
  // Parents come before the types derived from them. A null class init is enough for those, as
  // GObject hands down the parent's methods and interfaces: each type below Widget has
  // AtkComponent without adding it.
  static const TTypes T = [] {
    TTypes R{};
    R.Object = RegisterType(ATK_TYPE_OBJECT, "NizAccessible", ObjectClassInit);
    R.Widget = RegisterType(R.Object, "NizWidgetAccessible", nullptr);
    AddInterface(R.Widget, ATK_TYPE_COMPONENT, ComponentInit);
    R.Action = RegisterType(R.Widget, "NizActionAccessible", nullptr);
    AddInterface(R.Action, ATK_TYPE_ACTION, ActionInit);
    R.Text = RegisterType(R.Widget, "NizTextAccessible", nullptr);
    AddInterface(R.Text, ATK_TYPE_TEXT, TextInit);
    AddInterface(R.Text, ATK_TYPE_EDITABLE_TEXT, EditableInit);
    R.Window = RegisterType(R.Widget, "NizWindowAccessible", nullptr);
    AddInterface(R.Window, ATK_TYPE_WINDOW, WindowInit);
    return R;
  }();
  return T;
}

AtkObject* NewObject(TNodeKind Kind) {
  const TTypes& T = Types();
  GType Type = T.Widget;
  switch (Kind) {
    // The application has no place on the screen, so it takes the base type without AtkComponent.
    case TNodeKind::Application: Type = T.Object; break;
    case TNodeKind::Form:
    case TNodeKind::ErrorBox: Type = T.Window; break;
    case TNodeKind::Button:
    case TNodeKind::RadioItem:
    case TNodeKind::BoxButton: Type = T.Action; break;
    case TNodeKind::Edit: Type = T.Text; break;
    // Labels, radio groups and the error box's text keep the plain widget type: they have a place
    // but no action and no editable text.
    default: break;
  }
  return ATK_OBJECT(g_object_new(Type, nullptr));
}

AtkObject* Root() { return App ? App->Object : nullptr; }
const gchar* ToolkitName() { return "FLTK"; }
const gchar* ToolkitVersion() { return "1.3"; }

// ---- events ----

void Signal(TNode& N, const char* Name) { g_signal_emit_by_name(N.Object, Name); }

void ChildrenChanged(TNode& Parent, TNode& Child, bool Added) {
  // Looks the child up in the parent's list, so call it while the child is in there: after adding
  // it and before erasing it.
  gint Index = 0;
  for (size_t I = 0; I < Parent.Children.size(); ++I)
    if (Parent.Children[I].get() == &Child) Index = static_cast<gint>(I);
  g_signal_emit_by_name(Parent.Object, Added ? "children-changed::add" : "children-changed::remove", Index,
                        Child.Object);
}

// An event carries at most this much of the text it names; the whole is
// there to be read. A list of millions of elements stays out of the bus.
constexpr size_t EventTextBytes = 64 * 1024;

void TextSignal(TNode& N, bool Insert, bool ByProgram, size_t At, size_t Chars, std::string_view Text) {
  if (Chars == 0) return;
  std::string Shown(Text.substr(0, EventTextBytes));
  // Steps back while the first byte left out is a continuation byte, so the cut never splits a
  // character. If a three-byte character starts at byte 65535, the cut at 65536 falls inside it
  // and one byte is dropped.
  while (Shown.size() < Text.size() && !Shown.empty() && (static_cast<unsigned char>(Text[Shown.size()]) & 0xC0) == 0x80)
    Shown.pop_back();
  // The ::system detail marks a change the program made, so a listener can tell it from typing.
  // The offset and count cover the whole change even when the text sent was cut.
  const char* Name = Insert ? (ByProgram ? "text-insert::system" : "text-insert")
                            : (ByProgram ? "text-remove::system" : "text-remove");
  g_signal_emit_by_name(N.Object, Name, static_cast<gint>(std::min<size_t>(At, INT_MAX)),
                        static_cast<gint>(std::min<size_t>(Chars, INT_MAX)), Shown.c_str());
}

// The caret and the selection, told when they moved.
void CaretMoved(TNode& N) {
  const Fl_Input_* Input = InputOf(N);
  if (Input == nullptr) return;
  const std::string_view Text = TextOf(N);
  if (Input->position() != N.Caret) {
    g_signal_emit_by_name(N.Object, "text-caret-moved",
                          static_cast<gint>(N.Index.CharOf(Text, static_cast<size_t>(Input->position()))));
  }
  // Told only if something is selected now or was when last told, and an end has moved. A bare
  // caret walking through the text therefore sends no selection event.
  if ((Input->position() != Input->mark() || N.Caret != N.Mark) &&
      (Input->position() != N.Caret || Input->mark() != N.Mark))
    g_signal_emit_by_name(N.Object, "text-selection-changed");
  // Stored after the comparisons. EditChanged and Watch both call this, and whichever comes second
  // finds nothing new.
  N.Caret = Input->position();
  N.Mark = Input->mark();
}

TNode* EditNode(TEdit& Edit) {
  TNode* Found = nullptr;
  if (App)
    Walk(*App, [&](TNode& N) {
      if (N.Kind == TNodeKind::Edit && N.Control == &Edit) Found = &N;
    });
  return Found;
}

// Focus, checked items, windows: compared once a round of FLTK's loop, so
// that no control has to tell them.
void Watch(void*) {
  if (Stopped || !App) return;
  const Fl_Widget* Focus = Fl::focus();
  if (Focus != LastFocus) {
    // Looked up before LastFocus is overwritten; null if the old widget's node is gone, and then
    // no loss of focus is told.
    TNode* Old = FindNode(LastFocus);
    TNode* New = FindNode(Focus);
    LastFocus = Focus;
    TNode* Window = nullptr;
    if (New != nullptr)
      for (Window = New; Window != nullptr && !IsWindow(*Window);) Window = Window->Parent;
    if (Window != nullptr && Window != LastWindow) {
      if (LastWindow != nullptr) {
        // The old window is told inactive before the new one is told active, and both before the
        // focus events, so a listener never sees two active windows.
        Signal(*LastWindow, "deactivate");
        atk_object_notify_state_change(LastWindow->Object, ATK_STATE_ACTIVE, FALSE);
      }
      LastWindow = Window;
      Signal(*Window, "activate");
      atk_object_notify_state_change(Window->Object, ATK_STATE_ACTIVE, TRUE);
    }
    if (Old != nullptr) atk_object_notify_state_change(Old->Object, ATK_STATE_FOCUSED, FALSE);
    if (New != nullptr) atk_object_notify_state_change(New->Object, ATK_STATE_FOCUSED, TRUE);
  }
  Walk(*App, [](TNode& N) {
    if (N.Kind == TNodeKind::RadioGroup && Alive(N)) {
      SyncItems(N);
      const int Now = CheckedItem(N);
      if (Now != N.Checked) {
        // Skipped for -1 and -2: nothing was told as checked, or the item nodes were rebuilt and
        // the old one no longer exists.
        if (N.Checked >= 0 && static_cast<size_t>(N.Checked) < N.Children.size())
          atk_object_notify_state_change(N.Children[static_cast<size_t>(N.Checked)]->Object, ATK_STATE_CHECKED, FALSE);
        if (Now >= 0) atk_object_notify_state_change(N.Children[static_cast<size_t>(Now)]->Object, ATK_STATE_CHECKED, TRUE);
        N.Checked = Now;
      }
    } else if (N.Kind == TNodeKind::Edit && Alive(N)) {
      CaretMoved(N);
    } else if (N.Kind == TNodeKind::Form && Alive(N)) {
      const bool Shown = static_cast<Fl_Window*>(N.Control->Handle())->shown() != 0;
      if (Shown != N.Shown) {
        N.Shown = Shown;
        Signal(N, Shown ? "create" : "destroy");
        atk_object_notify_state_change(N.Object, ATK_STATE_SHOWING, Shown);
      }
    }
  });
}

// ---- the listener ----

// What a typed change may take away is saved before it: the whole of a text
// up to this size, otherwise the selection and this much around it.
constexpr size_t WholeCopyBytes = 1 << 20;
// Backspace and Delete take bytes beside the caret rather than the selection, so some text on both
// sides has to be kept too.
constexpr size_t ContextBytes = 4096;

class TLayer final : public TListener {
 public:
  void EditChanging(TEdit& Edit, bool Whole) override {
    TNode* N = EditNode(Edit);
    if (N == nullptr || Stopped) return;
    Fl_Input_* Input = InputOf(*N);
    const std::string_view Text = TextOf(*N);
    // The sizes and positions are saved in all cases, but the text only for a partial change that
    // is small enough.
    N->OldSize = Text.size();
    N->OldChars = N->Index.CharCount(Text);
    N->OldPosition = Input->position();
    N->OldMark = Input->mark();
    N->HaveCapture = false;
    if (Whole) {
      // The program replaces all of it: told while the old text is still there.
      TextSignal(*N, false, true, 0, N->OldChars, Text);
      return;
    }
    // Cleared so that changed() in EditChanged speaks of this one edit and not of an earlier one.
    Input->clear_changed();
    const size_t From = static_cast<size_t>(std::min(N->OldPosition, N->OldMark));
    const size_t To = static_cast<size_t>(std::max(N->OldPosition, N->OldMark));
    if (Text.size() <= WholeCopyBytes) {
      N->CapturedFrom = 0;
      N->Captured.assign(Text);
      N->HaveCapture = true;
    } else if (To - From <= WholeCopyBytes) {
      N->CapturedFrom = From > ContextBytes ? From - ContextBytes : 0;
      // A selection from 2000000 to 2000010 starts the capture at 1995904 and takes 8202 bytes:
      // the 10 selected and 4096 on each side. substr shortens it at the end of the text. A
      // selection above the limit is not saved at all.
      N->Captured.assign(Text.substr(N->CapturedFrom, To + ContextBytes - N->CapturedFrom));
      N->HaveCapture = true;
    }
  }

  void EditChanged(TEdit& Edit, bool Whole) override {
    TNode* N = EditNode(Edit);
    if (N == nullptr || Stopped) return;
    Fl_Input_* Input = InputOf(*N);
    const std::string_view Text = TextOf(*N);
    if (Whole) {
      // Character offsets worked out for the old text mean nothing in the new one, so the index is
      // dropped before it is asked to count.
      N->Index.Invalidate();
      TextSignal(*N, true, true, 0, N->Index.CharCount(Text), Text);
      CaretMoved(*N);
      return;
    }
    // A key that altered nothing, such as Backspace at the start, ends here and sends no events.
    if (!Input->changed()) return;
    Input->clear_changed();
    // The changed bytes: [At, At + Removed) of the old text became
    // [At, At + Inserted) of the new one.
    size_t At = 0, Removed = N->OldSize, Inserted = Text.size();
    // Used only if the sizes agree: the range fits the old text, and the old size less Removed
    // plus Inserted gives the new one. A box that took less than it was given fails this and is
    // compared instead.
    if (Known.Edit == &Edit && Known.At + Known.Removed <= N->OldSize &&
        N->OldSize - Known.Removed + Known.Inserted == Text.size()) {
      At = Known.At, Removed = Known.Removed, Inserted = Known.Inserted;
    } else if (N->HaveCapture && N->CapturedFrom == 0 && N->Captured.size() == N->OldSize) {
      // The longest common start is skipped, then the longest common end, and what is left between
      // them is the change.
      const std::string_view Old = N->Captured;
      const size_t Shorter = std::min(Old.size(), Text.size());
      while (At < Shorter && Old[At] == Text[At]) ++At;
      // Limited to Shorter - At so that start and end cannot claim the same bytes. From "aa" to
      // "aaa" the start takes 2, nothing is left for the end, and one byte counts as inserted.
      size_t Same = 0;
      while (Same < Shorter - At && Old[Old.size() - 1 - Same] == Text[Text.size() - 1 - Same]) ++Same;
      // Keep whole characters on both sides of the change.
      while (At > 0 && At < Text.size() && (static_cast<unsigned char>(Text[At]) & 0xC0) == 0x80) --At;
      while (Same > 0 && (static_cast<unsigned char>(Text[Text.size() - Same]) & 0xC0) == 0x80) --Same;
      // Changing é to è alters only the second of two bytes. At would be 1, inside the character;
      // the steps above move it back to 0, and 2 bytes are removed and 2 inserted.
      Removed = Old.size() - At - Same;
      Inserted = Text.size() - At - Same;
    } else {
      // A long text: the change starts where the caret or the selection was
      // or now is, and ends at the new caret.
      const auto Lo = static_cast<size_t>(std::min({N->OldPosition, N->OldMark, Input->position(), Input->mark()}));
      const auto Hi = static_cast<size_t>(std::max(Input->position(), Input->mark()));
      const long long Grown = static_cast<long long>(Text.size()) - static_cast<long long>(N->OldSize);
      // What was inserted, less the growth, is what went away. Pasting 5 bytes over a selection
      // from 100 to 110 leaves the caret at 105: Hi - Lo is 5, Grown is -5, so 10 bytes are gone.
      // For Backspace at 100 the values are 0 and -1, so 1 is gone.
      const long long Gone = static_cast<long long>(Hi - Lo) - Grown;
      // If the figures cannot describe one change at this place, the defaults stay and the whole
      // text is told as replaced.
      if (Hi >= Lo && Gone >= 0 && Lo + static_cast<size_t>(Gone) <= N->OldSize) {
        At = Lo, Inserted = Hi - Lo, Removed = static_cast<size_t>(Gone);
      }
    }
    std::string_view Lost;
    // Lost is a view into Captured, so that string must be kept until the removal is signalled. A
    // removed range not fully captured is told with its count but empty text.
    if (N->HaveCapture && At >= N->CapturedFrom && At + Removed <= N->CapturedFrom + N->Captured.size())
      Lost = std::string_view(N->Captured).substr(At - N->CapturedFrom, Removed);
    // Has to come before the offset queries below, which need the index to match the new text.
    N->Index.Replaced(Text, At, Removed, Inserted);
    const size_t AtChar = N->Index.CharOf(Text, At);
    const size_t InsertedChars = N->Index.CharOf(Text, At + Inserted) - AtChar;
    const size_t NewChars = N->Index.CharCount(Text);
    // The removed characters can't be counted in the new text, so they follow from the totals: 10
    // characters before, 9 now and 2 inserted means 2 + 10 - 9 = 3 removed.
    const long long RemovedChars = static_cast<long long>(InsertedChars) + static_cast<long long>(N->OldChars) -
                                   static_cast<long long>(NewChars);
    // Removal goes first, then insertion, at the same offset, so a listener applying them in turn
    // arrives at the new text.
    if (RemovedChars > 0) TextSignal(*N, false, false, AtChar, static_cast<size_t>(RemovedChars), Lost);
    TextSignal(*N, true, false, AtChar, InsertedChars, Text.substr(At, Inserted));
    N->Captured.clear();
    N->Captured.shrink_to_fit();
    N->HaveCapture = false;
    CaretMoved(*N);
  }

  void ControlGone(TControl& Control) override {
    if (!App) return;
    for (size_t I = 0; I < App->Children.size(); ++I) {
      TNode& F = *App->Children[I];
      if (F.Kind == TNodeKind::Form && F.Control == &Control) {
        // Cleared throughout the form before any signal, because a listener may question these
        // nodes while being told and must not reach the destroyed controls.
        Walk(F, [](TNode& N) { N.Control = nullptr; });
        if (!Stopped) {
          // Sent while the form is still in the list, so that its index is right; the erase below
          // then destroys the nodes.
          ChildrenChanged(*App, F, false);
          atk_object_notify_state_change(F.Object, ATK_STATE_DEFUNCT, TRUE);
        }
        // LastWindow is a plain pointer, so it must be dropped before the node it points to is
        // erased.
        if (LastWindow == &F) LastWindow = nullptr;
        App->Children.erase(App->Children.begin() + static_cast<long>(I));
        return;
      }
    }
    Walk(*App, [&](TNode& N) {
      // A single control's node stays in the tree as a dead one, which keeps its siblings'
      // indexes. Radio items share their group's control and die with it.
      if (N.Control == &Control && N.Kind != TNodeKind::Form) N.Control = nullptr;
    });
  }

  void ErrorBoxOpened(TErrorBoxView& Box) override {
    if (Stopped) return;
    TNode* B = Add(*App, TNodeKind::ErrorBox);
    // Set before the children are added, since Add copies the parent's Box into them.
    B->Box = &Box;
    Add(*B, TNodeKind::BoxText);
    Add(*B, TNodeKind::BoxButton);
    ChildrenChanged(*App, *B, true);
    Signal(*B, "create");
  }

  void ErrorBoxClosed(TErrorBoxView& Box) override {
    if (!App) return;
    for (size_t I = 0; I < App->Children.size(); ++I) {
      TNode& B = *App->Children[I];
      if (B.Kind != TNodeKind::ErrorBox || B.Box != &Box) continue;
      if (!Stopped) {
        // These three are sent while Box is still set and the node still in the list, so a
        // listener can ask for the name and index of what is closing.
        if (LastWindow == &B) Signal(B, "deactivate");
        Signal(B, "destroy");
        ChildrenChanged(*App, B, false);
      }
      Walk(B, [](TNode& N) { N.Box = nullptr; });
      if (!Stopped) atk_object_notify_state_change(B.Object, ATK_STATE_DEFUNCT, TRUE);
      if (LastWindow == &B) LastWindow = nullptr;
      const Fl_Widget* Focus = LastFocus;
      App->Children.erase(App->Children.begin() + static_cast<long>(I));
      // Looked up after the erase. Forgetting a widget without a node means that a later one at
      // the same address still counts as a new focus.
      if (FindNode(Focus) == nullptr) LastFocus = nullptr;  // the box's OK is gone
      return;
    }
  }

  void Stop() override {
    // App and its nodes remain after this. The form library may go on reporting destroyed
    // controls, and ControlGone then clears the pointers without sending anything.
    Stopped = true;
    Fl::remove_check(Watch);
    Fl::remove_timeout(RunActions);
    LeaveGLibLoop();
  }
};

TLayer TheLayer;

}  // namespace

}  // namespace Accessibility

extern "C" __attribute__((visibility("default"))) Accessibility::TListener* NizAccessibilityStart(
    Accessibility::THost* TheHost) {
  using namespace Accessibility;
  if (TheHost == nullptr || TheHost->MainForm() == nullptr) return nullptr;
  // Without a bus that answers there is nothing to serve: no loop is joined.
  if (atspi_get_a11y_bus() == nullptr) return nullptr;
  Host = TheHost;
  // The class reference is never given back, so the class, with the functions set here, stays
  // loaded.
  auto* Util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  Util->get_root = Root;
  Util->get_toolkit_name = ToolkitName;
  Util->get_toolkit_version = ToolkitVersion;
  App = std::make_unique<TNode>();
  App->Kind = TNodeKind::Application;
  App->Object = NewObject(TNodeKind::Application);
  // Linked by hand because the root has no parent and so does not go through Add.
  reinterpret_cast<TAccessible*>(App->Object)->Node = App.get();
  AddForm(*Host->MainForm());
  // The bridge asks ATK for the root, so Util and the tree have to be ready by now. On failure the
  // tree is dropped and no loop has been joined, so the caller gets null and nothing keeps
  // running.
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    App.reset();
    return nullptr;
  }
  JoinGLibLoop();
  Fl::add_check(Watch);  // ahead of GLib's iteration, which sends what it told
  return &TheLayer;
}
