// The form library on the desktop's accessibility bus: the internal interface
// between the controls and the accessibility layer. The layer (the ATK objects
// and the GLib main context joined to FLTK's loop) is a module of its own that
// the program loads only when an accessibility bus is there, so that a program
// without one starts with no more libraries than before.
#pragma once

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
  virtual void ReplaceText(TEdit& Edit, int From, int To, std::string_view Text) = 0;
  // Puts Text on the clipboard as a box's copy does ("Out of memory." when it
  // cannot get its memory, the clipboard then as it was).
  virtual void CopyText(std::string_view Text) = 0;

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
  // Before the window sees a key: true when a listener took it for itself (a
  // screen reader's own command), and the window must not see it.
  virtual bool Key(const TKey& Key) = 0;
  virtual void Stop() = 0;  // the program is ending: tell nothing more

 protected:
  ~TListener() = default;
};

// The module's one entry: starts the layer (the bus bridge and the main loop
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

// Defined beside the edit box's widget: the replacement that THost::ReplaceText
// makes.
void ReplaceEditText(TEdit& Edit, int From, int To, std::string_view Text);

}  // namespace Accessibility
