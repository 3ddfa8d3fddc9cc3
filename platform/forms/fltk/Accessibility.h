// The form library on the desktop's accessibility bus: the internal interface
// between the controls and the accessibility layer. The layer (the ATK objects
// and the GLib main context joined to FLTK's loop) is a module of its own that
// the program loads only when an accessibility bus is there, so that a program
// without one starts with no more libraries than before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TControl;
class TEdit;
class TButton;
class TRadioGroup;
class TForm;
class TErrorBoxView;

namespace Accessibility {

enum class TKind { Other, Label, Edit, Button, RadioGroup };

// A popup menu while it is open, as the layer reads and drives it; lives in the
// program.
class TMenuView {
 public:
  virtual int ItemCount() const = 0;
  virtual std::string ItemName(int Item) const = 0;  // as shown, without the mnemonic's mark
  // "mnemonic;path;shortcut" as the desktop's toolkits give it: "u;;<Control>z".
  virtual std::string ItemKeyBinding(int Item) const = 0;
  virtual bool ItemEnabled(int Item) const = 0;
  virtual bool DividerAfter(int Item) const = 0;
  virtual int Selected() const = 0;  // the highlighted item, -1 for none
  // An item's row in the menu's window.
  virtual void ItemBox(int Item, int& X, int& Y, int& W, int& H) const = 0;
  virtual void* Window() const = 0;  // its Fl_Window
  virtual void Press(int Item) = 0;  // as a click on an enabled item does
  virtual void Light(int Item) = 0;  // as the arrows light an enabled item

 protected:
  ~TMenuView() = default;
};

// The style a box draws its text in (an Fl_Font and an Fl_Color).
struct TTextStyle {
  int Font = 0;
  unsigned Ink = 0;
};

// An edit box's text as the layer reads and drives it, through the box's own
// model: offsets in bytes of UTF-8, each call costing what it touches (and the
// logarithm of the box's pieces), never the text's length. Lives in the
// program, beside the box.
class TTextBox {
 public:
  virtual uint64_t Length() const = 0;  // bytes
  virtual uint64_t Chars() const = 0;
  // A byte inside a character counts as that character; past the end, Chars().
  virtual uint64_t CharOf(uint64_t Byte) const = 0;
  // A character past the end is at Length().
  virtual uint64_t ByteOf(uint64_t Char) const = 0;
  // Bytes [From, To) into Out, From <= To <= Length().
  virtual void Read(uint64_t From, uint64_t To, char* Out) const = 0;
  virtual uint64_t Caret() const = 0;
  virtual uint64_t Anchor() const = 0;  // the selection's other end
  // The selection from Anchor to Caret, as the keys make it (the caret shown).
  virtual void Select(uint64_t Anchor, uint64_t Caret) = 0;
  virtual bool Editable() const = 0;
  virtual TTextStyle Style() const = 0;
  // Where the character at byte Byte is drawn: its left edge from the box's
  // and its width, in pixels; false when it is not on screen.
  virtual bool CharacterBox(uint64_t Byte, int& X, int& Width) const = 0;
  // Where a click X pixels from the box's left edge puts the caret.
  virtual uint64_t ByteAtX(int X) const = 0;
  // Bytes [From, To) on the clipboard as the box's own copy puts them ("Out
  // of memory." when it cannot, the clipboard then as it was).
  virtual void Copy(uint64_t From, uint64_t To) = 0;

 protected:
  ~TTextBox() = default;
};

// The form library as the layer reads and drives it; lives in the program.
class THost {
 public:
  virtual const std::string& Title() = 0;  // the application's
  virtual TForm* MainForm() = 0;
  virtual TKind Kind(const TControl& Control) = 0;
  virtual void Click(TButton& Button) = 0;  // exactly what a press runs
  virtual void SetItemIndex(TRadioGroup& Group, int Item) = 0;
  // Replaces bytes [From, To) of the box's text as typing would: the caret
  // after the new text, the change told to the layer like a typed one.
  virtual void ReplaceText(TEdit& Edit, uint64_t From, uint64_t To, std::string_view Text) = 0;
  // The text of a box that shows a list (TEdit::IsListBox), null for a box on
  // FLTK's input, which the layer reads itself. Asked again for every request:
  // a box's widget is replaced when it first shows a list.
  virtual TTextBox* ListBoxText(TEdit& Edit) = 0;
  // Puts Text on the clipboard as a box's copy does ("Out of memory." when it
  // cannot get its memory, the clipboard then as it was).
  virtual void CopyText(std::string_view Text) = 0;
  // One line on the standard error, prefixed with the program's name; dropped
  // rather than waited for.
  virtual void Say(std::string_view Line) = 0;

 protected:
  ~THost() = default;
};

// A key pressed or released in a window of the program, as a screen reader
// hears of it before the window does.
struct TKey {
  bool Press = true;
  unsigned Code = 0, State = 0;  // the hardware code, the modifier mask
  unsigned long Symbol = 0, Time = 0;
  std::string_view Name;  // the symbol's name
};

// What the form library tells the layer; implemented by the module.
class TListener {
 public:
  // Around every change of a box's text. Whole: the program replaces all of it
  // (the old text is intact until EditChanged).
  virtual void EditChanging(TEdit& Edit, bool Whole) = 0;
  virtual void EditChanged(TEdit& Edit, bool Whole) = 0;
  virtual void ControlGone(TControl& Control) = 0;
  virtual void ErrorBoxOpened(TErrorBoxView& Box) = 0;
  virtual void ErrorBoxClosed(TErrorBoxView& Box) = 0;
  // Once a popup menu is shown, and once it is hidden again.
  virtual void MenuOpened(TMenuView& Menu) = 0;
  virtual void MenuClosed(TMenuView& Menu) = 0;
  // Before the window sees a key: true when a listener took it for itself (a
  // screen reader's own command), and the window must not see it.
  virtual bool Key(const TKey& Key) = 0;
  virtual void Stop() = 0;  // the program is ending: tell nothing more

 protected:
  ~TListener() = default;
};

// The module's first entry, called off the window's thread, which a bus that
// does not answer may hold for ever: reaches the accessibility bus, true when
// it answered.
using TConnectFunction = bool (*)();
inline constexpr const char* ConnectFunctionName = "NizAccessibilityConnect";

// The module's second entry, on the window's thread: starts the layer (the bus bridge and the main loop
// join) and returns its listener, or null when no accessibility bus answers.
using TStartFunction = TListener* (*)(THost* Host);
inline constexpr const char* StartFunctionName = "NizAccessibilityStart";

// The running layer, null without one: every hook below is one test then.
extern TListener* Active;

// Called once the main form is shown: loads the layer after the window is
// drawn, when an accessibility bus may be there.
void Start();
// Called when the main loop ends.
void Stop();

inline void EditChanging(TEdit& Edit, bool Whole) {
  if (Active != nullptr) Active->EditChanging(Edit, Whole);
}
inline void EditChanged(TEdit& Edit, bool Whole) {
  if (Active != nullptr) Active->EditChanged(Edit, Whole);
}
inline void ControlGone(TControl& Control) {
  if (Active != nullptr) Active->ControlGone(Control);
}
inline void ErrorBoxOpened(TErrorBoxView& Box) {
  if (Active != nullptr) Active->ErrorBoxOpened(Box);
}
inline void ErrorBoxClosed(TErrorBoxView& Box) {
  if (Active != nullptr) Active->ErrorBoxClosed(Box);
}
inline void MenuOpened(TMenuView& Menu) {
  if (Active != nullptr) Active->MenuOpened(Menu);
}
inline void MenuClosed(TMenuView& Menu) {
  if (Active != nullptr) Active->MenuClosed(Menu);
}

// Defined beside the edit box's widget: the replacement that THost::ReplaceText
// makes.
void ReplaceEditText(TEdit& Edit, uint64_t From, uint64_t To, std::string_view Text);
// Defined beside the list box's widget: its text as the layer reads it.
TTextBox* ListBoxText(TEdit& Edit);

}  // namespace Accessibility
