// What the accessibility module's files share: the node behind each ATK object,
// the layer's state and the helpers they call across files.
#pragma once

#include <atk/atk.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/a11y/AccessibleText.h"

class Fl_Widget;
class Fl_Input_;
struct DBusConnection;

namespace Accessibility::detail {

enum class TNodeKind {
  Application, Form, Label, Edit, Button, RadioGroup, RadioItem, ErrorBox, BoxText, BoxButton,
  MenuWindow, Menu, MenuItem, MenuSeparator
};

struct TNode;

// A box on FLTK's input as the layer reads it: its one string and the
// node's character index of it.
class TInputBox final : public TTextBox {
 public:
  explicit TInputBox(TNode& Node) : Node_(Node) {}
  uint64_t Length() const override;
  uint64_t Chars() const override;
  uint64_t CharOf(uint64_t Byte) const override;
  uint64_t ByteOf(uint64_t Char) const override;
  void Read(uint64_t From, uint64_t To, char* Out) const override;
  uint64_t Caret() const override;
  uint64_t Anchor() const override;
  void Select(uint64_t Anchor, uint64_t Caret) override;
  bool Editable() const override;
  TTextStyle Style() const override;
  bool CharacterBox(uint64_t Byte, int& X, int& Width) const override;
  uint64_t ByteAtX(int X) const override;
  void Copy(uint64_t From, uint64_t To) override;

 private:
  TNode& Node_;
};

// The instance of every ATK type here: ATK's object and the node it shows.
struct TAccessible {
  AtkObject Parent;
  TNode* Node;
};
struct TAccessibleClass {
  AtkObjectClass Parent;
};

struct TNode {
  TNodeKind Kind;
  TNode* Parent = nullptr;
  std::vector<std::unique_ptr<TNode>> Children;
  AtkObject* Object = nullptr;  // one reference, ours
  TControl* Control = nullptr;  // the form, the control, or an item's group
  int Item = -1;
  TErrorBoxView* Box = nullptr;
  TMenuView* Menu = nullptr;  // an open menu's window, the menu and its rows
  std::string Name;  // what get_name handed out last

  // An edit box: its offsets (on FLTK's input), the caret and the selection
  // last told, and what it was before a change.
  TTextIndex Index;
  TInputBox Input{*this};
  uint64_t Caret = UINT64_MAX, Mark = UINT64_MAX;
  uint64_t OldSize = 0, OldChars = 0;
  uint64_t OldPosition = 0, OldMark = 0;
  std::string Captured;  // old bytes [CapturedFrom, CapturedFrom + size)
  uint64_t CapturedFrom = 0;
  bool HaveCapture = false;

  int Checked = -2;  // a radio group: the item last told as checked
  bool Shown = false;  // a window: last told as shown
  int Lit = -1;  // a menu: the item last told as selected
  std::string Binding;  // a menu item: what get_keybinding handed out last

  ~TNode() {
    Children.clear();
    if (Object != nullptr) {
      reinterpret_cast<TAccessible*>(Object)->Node = nullptr;
      g_object_unref(Object);
    }
  }
};

// The layer's state (AccessibleTree.cpp).
extern THost* Host;
extern std::unique_ptr<TNode> App;
extern bool Stopped;
extern const Fl_Widget* LastFocus;
extern TNode* LastWindow;
// A change the layer makes itself (through editable text): its bytes are known.
struct TKnownChange {
  const TEdit* Edit = nullptr;
  size_t At = 0, Removed = 0, Inserted = 0;
};
extern TKnownChange Known;
// The accessibility bus, reached off the window's thread (AccessibleEvents.cpp).
extern DBusConnection* Bus;

inline TNode* NodeOf(gpointer Object) { return reinterpret_cast<TAccessible*>(Object)->Node; }

void Walk(TNode& N, const auto& Visit) {
  Visit(N);
  for (auto& C : N.Children) Walk(*C, Visit);
}

// What a node shows (AccessibleTree.cpp).
Fl_Widget* WidgetOf(const TNode& N);
bool Alive(const TNode& N);
Fl_Input_* InputOf(const TNode& N);
std::string_view TextOf(const TNode& N);
// An edit box's text, whichever widget shows it; null for any other node.
TTextBox* BoxOf(TNode& N);
// Bytes [From, To) of a box's text, at most Most of them (whole characters).
std::string ReadText(const TTextBox& Box, uint64_t From, uint64_t To, size_t Most);

// A read of a range gives at most this much of it, from its start: what a
// screen reader asks of a box at once is bounded whatever the range, as a GTK
// entry's whole text is; the rest is there to be read a piece at a time.
inline constexpr size_t ReadBytes = size_t{1} << 20;
TNode* FindNode(const Fl_Widget* W);
int CheckedItem(const TNode& Group);
bool Blocked(const TNode& N);
std::string NameOf(TNode& N);
AtkRole RoleOf(const TNode& N);
bool IsWindow(const TNode& N);
bool Focusable(const TNode& N);

// Building the tree, and labels (AccessibleTree.cpp).
TNode* Add(TNode& Parent, TNodeKind Kind);
void SyncItems(TNode& Group);
void AddForm(TForm& Form);
TNode* LabelOf(TNode& Edit);
std::vector<TNode*> LabelledBy(TNode& Label);

// Events (AccessibleEvents.cpp).
void Signal(TNode& N, const char* Name);
void ChildrenChanged(TNode& Parent, TNode& Child, bool Added);

// The open popup menu (AccessibleMenu.cpp): its nodes, their states, places
// and key bindings, and its events.
extern TNode* OpenMenu;  // its window's node, null while none is open
bool IsMenuPart(const TNode& N);
void MenuStates(const TNode& N, AtkStateSet* Set);
void MenuExtents(const TNode& N, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords);
const char* MenuKeyBinding(TNode& N);
void MenuOpened(TMenuView& Menu);
void MenuClosed(TMenuView& Menu);
void WatchMenu();

// The ATK side (AccessibleObject.cpp, AccessibleTextIface.cpp).
AtkObject* NewObject(TNodeKind Kind);
void Extents(AtkComponent* Component, gint* X, gint* Y, gint* W, gint* H, AtkCoordType Coords);
void RunActions(void*);
void TextInit(gpointer Iface, gpointer);
void EditableInit(gpointer Iface, gpointer);

// Keys (AccessibleKeys.cpp): the listeners ATK's utility keeps, and each key
// told to them, unless the registry keeps keys waiting; true when one took it.
void HearKeys(AtkUtilClass* Util);
// Gives up a sign of life asked of the registry and not yet answered.
void StopKeys();
bool TellKey(const TKey& Key);

}  // namespace Accessibility::detail
