// The ATK object of each node: AtkObject, AtkComponent and AtkAction, and the
// GObject types that carry them.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

#include <vector>

#include "platform/a11y/AccessibleNodes.h"
#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "platform/forms/Forms.h"

namespace Accessibility::detail {

namespace {

// ---- AtkObject ----

const gchar* GetName(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) return nullptr;
  // The string stays in the node because ATK's caller doesn't free it. The pointer is good until
  // the next name request on this node or the node's end.
  N->Name = NameOf(*N);
  return N->Name.c_str();
}

AtkObject* GetParent(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  return N != nullptr && N->Parent != nullptr ? N->Parent->Object : nullptr;
}

gint GetNChildren(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) return 0;
  // RefChild makes the same call before its bounds check, so the count given here and the indexes
  // accepted there come from the same list.
  if (N->Kind == TNodeKind::RadioGroup) SyncItems(*N);
  return static_cast<gint>(N->Children.size());
}

AtkObject* RefChild(AtkObject* Object, gint I) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N) || I < 0) return nullptr;
  if (N->Kind == TNodeKind::RadioGroup) SyncItems(*N);
  if (static_cast<size_t>(I) >= N->Children.size()) return nullptr;
  // The caller gets a reference of its own; the node keeps its own one and drops it in its
  // destructor.
  return ATK_OBJECT(g_object_ref(N->Children[static_cast<size_t>(I)]->Object));
}

gint GetIndexInParent(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  if (N == nullptr || N->Parent == nullptr) return -1;
  const auto& Siblings = N->Parent->Children;
  // A linear search by address. For a third child it returns 2; a node without a parent has
  // already had -1.
  for (size_t I = 0; I < Siblings.size(); ++I)
    if (Siblings[I].get() == N) return static_cast<gint>(I);
  return -1;
}

AtkRole GetRole(AtkObject* Object) {
  TNode* N = NodeOf(Object);
  // Only a lost node gives the unknown role: unlike the name, the role is still told when the
  // widget is no longer alive.
  return N != nullptr ? RoleOf(*N) : ATK_ROLE_UNKNOWN;
}

AtkStateSet* RefStateSet(AtkObject* Object) {
  AtkStateSet* Set = atk_state_set_new();
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) {
    // An object can outlive its node while a client holds a reference. It then reports this one
    // state, and the set is still returned, never null.
    atk_state_set_add_state(Set, ATK_STATE_DEFUNCT);
    return Set;
  }
  if (N->Kind == TNodeKind::Application) return Set;
  if (IsMenuPart(*N)) {
    MenuStates(*N, Set);
    return Set;
  }
  Fl_Widget* W = WidgetOf(*N);
  if (W == nullptr) return Set;
  Fl_Window* Top = W->as_window() != nullptr ? W->as_window() : W->window();
  // window() gives the nearest enclosing window, which may be a subwindow, so the climb goes on to
  // the top-level one, whose shown() decides SHOWING below.
  if (Top != nullptr) Top = Top->top_window();
  if (W->active_r()) {
    atk_state_set_add_state(Set, ATK_STATE_ENABLED);
    atk_state_set_add_state(Set, ATK_STATE_SENSITIVE);
  }
  if (W->visible()) atk_state_set_add_state(Set, ATK_STATE_VISIBLE);
  // visible() is the widget's own flag and visible_r() counts its ancestors too: a widget inside a
  // hidden group is VISIBLE but not SHOWING.
  if (W->visible_r() && Top != nullptr && Top->shown()) atk_state_set_add_state(Set, ATK_STATE_SHOWING);
  if (Focusable(*N)) {
    atk_state_set_add_state(Set, ATK_STATE_FOCUSABLE);
    if (Fl::focus() == W) atk_state_set_add_state(Set, ATK_STATE_FOCUSED);
  }
  switch (N->Kind) {
    case TNodeKind::Edit:
      if (TTextBox* Box = BoxOf(*N); Box != nullptr && Box->Editable()) atk_state_set_add_state(Set, ATK_STATE_EDITABLE);
      atk_state_set_add_state(Set, ATK_STATE_SINGLE_LINE);
      break;
    case TNodeKind::BoxButton:
      atk_state_set_add_state(Set, ATK_STATE_DEFAULT);  // Return presses it wherever the focus is
      break;
    case TNodeKind::RadioItem:
      atk_state_set_add_state(Set, ATK_STATE_CHECKABLE);
      // The cast relies on a radio item's widget being an FLTK button.
      if (static_cast<Fl_Button*>(W)->value() != 0) atk_state_set_add_state(Set, ATK_STATE_CHECKED);
      break;
    case TNodeKind::Form:
    case TNodeKind::ErrorBox:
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
  // No targets means no relation at all, rather than an empty one.
  if (Targets.empty()) return;
  std::vector<AtkObject*> Objects;
  for (TNode* T : Targets) Objects.push_back(T->Object);
  AtkRelation* R = atk_relation_new(Objects.data(), static_cast<gint>(Objects.size()), Type);
  atk_relation_set_add(Set, R);
  // The set took its own reference when the relation was added, so the one from atk_relation_new
  // is given up here.
  g_object_unref(R);
}

AtkRelationSet* RefRelationSet(AtkObject* Object) {
  AtkRelationSet* Set = atk_relation_set_new();
  TNode* N = NodeOf(Object);
  if (N == nullptr || !Alive(*N)) return Set;
  if (N->Kind == TNodeKind::Edit) {
    if (TNode* Label = LabelOf(*N)) AddRelation(Set, ATK_RELATION_LABELLED_BY, {Label});
  }
  // The other direction of LABELLED_BY above.
  if (N->Kind == TNodeKind::Label || N->Kind == TNodeKind::RadioItem)
    AddRelation(Set, ATK_RELATION_LABEL_FOR, LabelledBy(*N));
  if (N->Kind == TNodeKind::RadioItem) {
    std::vector<TNode*> Members;
    // The item itself is among the members. Its parent must be the group, as it is used without a
    // null check.
    for (auto& Item : N->Parent->Children) Members.push_back(Item.get());
    AddRelation(Set, ATK_RELATION_MEMBER_OF, Members);
  }
  if (N->Kind == TNodeKind::ErrorBox && N->Children.size() > 0)
    AddRelation(Set, ATK_RELATION_DESCRIBED_BY, {N->Children[0].get()});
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

}  // namespace

// ---- AtkComponent ----

void Extents(AtkComponent* Component, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords) {
  *X = *Y = *W = *H = 0;
  TNode* N = NodeOf(Component);
  // Menu parts are placed by the menu code and leave before any widget is looked up.
  if (N != nullptr && Alive(*N) && IsMenuPart(*N)) return MenuExtents(*N, X, Y, W, H, Coords);
  Fl_Widget* Widget = N != nullptr && Alive(*N) ? WidgetOf(*N) : nullptr;
  if (Widget == nullptr) return;
  // A window's children are placed in its coordinates; a window in the screen's.
  Fl_Window* Top = Widget->as_window() != nullptr ? Widget->as_window() : Widget->window();
  const bool IsTop = Widget->as_window() != nullptr;
  *W = Widget->w(), *H = Widget->h();
  *X = IsTop ? 0 : Widget->x();
  *Y = IsTop ? 0 : Widget->y();
  // With its window at 300 on the screen, a control at x 20 gives 320; a window starts from 0 and
  // gives 300.
  if (Coords == ATK_XY_SCREEN && Top != nullptr) *X += Top->x_root(), *Y += Top->y_root();
  // Inside a window x() is already relative to the parent. Inside a group it is not, since FLTK
  // places both in the window: an item at 30 in a group at 20 gives 10.
  if (Coords == ATK_XY_PARENT && N->Parent != nullptr && !IsWindow(*N->Parent) && !IsTop) {
    if (Fl_Widget* P = WidgetOf(*N->Parent)) *X -= P->x(), *Y -= P->y();
  }
  // A window's place relative to its parent is given as its place on the screen.
  if (Coords == ATK_XY_PARENT && IsTop) *X = Top->x_root(), *Y = Top->y_root();
}

namespace {

gboolean GrabFocus(AtkComponent* Component) {
  TNode* N = NodeOf(Component);
  Fl_Widget* W = N != nullptr && Alive(*N) ? WidgetOf(*N) : nullptr;
  // Handled before the null check on W, so a menu item needs no widget to be lit.
  if (N != nullptr && Alive(*N) && N->Kind == TNodeKind::MenuItem) {
    if (!N->Menu->ItemEnabled(N->Item)) return FALSE;
    N->Menu->Light(N->Item);  // a menu's focus is its lit item
    return TRUE;
  }
  if (W == nullptr || Blocked(*N)) return FALSE;
  if (IsWindow(*N)) {
    static_cast<Fl_Window*>(W)->show();
    return TRUE;
  }
  // take_focus() may refuse, and that refusal is passed on as FALSE.
  return Focusable(*N) && W->take_focus() != 0 ? TRUE : FALSE;
}

AtkLayer Layer(AtkComponent* Component) {
  TNode* N = NodeOf(Component);
  // Tested before IsWindow, so that a menu's own window is told as a popup too.
  if (N != nullptr && IsMenuPart(*N)) return ATK_LAYER_POPUP;
  return N != nullptr && IsWindow(*N) ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void ComponentInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkComponentIface*>(Iface);
  I->get_extents = Extents;
  I->grab_focus = GrabFocus;
  I->get_layer = Layer;
}

// Each entry holds a reference, taken in DoAction and dropped in RunActions, so an object survives
// until its turn even if its node goes.
std::vector<AtkObject*> PendingActions;

}  // namespace

// ---- AtkAction ----

// Actions run from FLTK's loop, after the request has had its answer: a press
// may open the error box, whose own loop must not run inside GLib's dispatch.
void RunActions(void*) {
  std::vector<AtkObject*> Now;
  // The list is emptied before anything runs: an action may start a nested loop that calls this
  // function again, and that call must see only newer requests.
  Now.swap(PendingActions);
  for (AtkObject* Object : Now) {
    TNode* N = NodeOf(Object);
    // Checked again because time has passed since DoAction: the node may have gone, the layer
    // stopped or a window blocked it, perhaps through an earlier action in this batch.
    if (N != nullptr && Alive(*N) && !Stopped && !Blocked(*N)) {
      if (N->Kind == TNodeKind::Button) Host->Click(*static_cast<TButton*>(N->Control));
      else if (N->Kind == TNodeKind::RadioItem) Host->SetItemIndex(*static_cast<TRadioGroup*>(N->Control), N->Item);
      else if (N->Kind == TNodeKind::BoxButton) N->Box->Close();
      else if (N->Kind == TNodeKind::MenuItem) N->Menu->Press(N->Item);
    }
    // Object is used here and not N, which the action may have destroyed.
    g_object_unref(Object);
  }
}

namespace {

gboolean DoAction(AtkAction* Action, gint I) {
  TNode* N = NodeOf(Action);
  if (N == nullptr || !Alive(*N) || I != 0 || Blocked(*N)) return FALSE;
  // The menu says whether its item is enabled; for the other kinds the widget and its ancestors
  // must be active.
  if (N->Kind == TNodeKind::MenuItem) {
    if (!N->Menu->ItemEnabled(N->Item)) return FALSE;
  } else if (Fl_Widget* W = WidgetOf(*N); W == nullptr || !W->active_r()) {
    return FALSE;
  }
  PendingActions.push_back(ATK_OBJECT(g_object_ref(Action)));
  // Each request adds a timeout, but one run takes the whole list: after two quick requests the
  // first run does both and the second finds nothing. TRUE means queued, not done.
  Fl::add_timeout(0.0, RunActions);
  return TRUE;
}
gint NActions(AtkAction*) { return 1; }
const gchar* ActionName(AtkAction*, gint I) { return I == 0 ? "click" : nullptr; }
const gchar* KeyBinding(AtkAction* Action, gint I) {
  TNode* N = NodeOf(Action);
  if (N == nullptr || !Alive(*N) || I != 0) return nullptr;
  return MenuKeyBinding(*N);
}

void ActionInit(gpointer Iface, gpointer) {
  auto* I = static_cast<AtkActionIface*>(Iface);
  I->do_action = DoAction;
  I->get_n_actions = NActions;
  I->get_name = ActionName;
  I->get_keybinding = KeyBinding;
}

void WindowInit(gpointer, gpointer) {}  // AtkWindow: only its signals

// ---- the types ----

GType RegisterType(GType Parent, const char* Name, GClassInitFunc ClassInit) {
  // Fields left at zero mean no extra hooks. GObject zeroes a new instance, so Node is null, and
  // the methods here answer as for a lost node until it is set.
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
  // A function-local static, so the type names are registered once, on first use; GLib refuses a
  // second registration of a name.
  static const TTypes T = [] {
    TTypes R{};
    R.Object = RegisterType(ATK_TYPE_OBJECT, "NizAccessible", ObjectClassInit);
    // A null class init is enough: a derived class starts as a copy of its parent's, so the
    // methods set by ObjectClassInit carry over. Interfaces are inherited likewise, giving action,
    // text and window objects the component one.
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

}  // namespace

AtkObject* NewObject(TNodeKind Kind) {
  const TTypes& T = Types();
  GType Type = T.Widget;
  switch (Kind) {
    // The application takes the base type, without AtkComponent, as it has no place on the screen.
    case TNodeKind::Application: Type = T.Object; break;
    case TNodeKind::Form:
    case TNodeKind::ErrorBox:
    case TNodeKind::MenuWindow: Type = T.Window; break;
    case TNodeKind::Button:
    case TNodeKind::RadioItem:
    case TNodeKind::BoxButton:
    case TNodeKind::MenuItem: Type = T.Action; break;
    case TNodeKind::Edit: Type = T.Text; break;
    // Labels, groups, the box's text, menus and separators keep the plain widget type: they have a
    // place but no action or text interface.
    default: break;
  }
  // The new object's single reference goes to the caller.
  return ATK_OBJECT(g_object_new(Type, nullptr));
}

}  // namespace Accessibility::detail
