// The Windows backend as its tests drive it: what the system would send a
// control (keys, characters, the clipboard, a click) and what it shows (place,
// font, the name a screen reader reads), without windows.h in the tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Forms.h"

namespace forms::testing {

// A control's place in its form's client area and its size, in screen pixels.
struct TBounds {
  int Left, Top, Width, Height;
};
TBounds BoundsOf(const TControl& Control);
// The face and height (negative: character height) of the font the control draws with.
std::string FontFaceOf(const TControl& Control);
int FontHeightOf(const TControl& Control);

// The keys a dialog takes, sent as the message loop gets them.
enum class TDialogKey { Tab, ShiftTab, Enter, Up, Down };
// True when the loop took the key before the focused control.
bool PressDialogKey(TDialogKey Key);
// What the focused control is, if it is one of the form's.
TControl* FocusedControl(const TForm& Form);

// Characters as typed into the box (each a WM_CHAR; control characters too:
// "\x1A" is Ctrl+Z).
void TypeInto(TEdit& Edit, std::u16string_view Units);
// The box's context menu's Undo and whether it offers it.
void MenuUndo(TEdit& Edit);
bool MenuCanUndo(const TEdit& Edit);
// Puts UTF-16 units (any, also halves of pairs alone) on the clipboard as its
// text, and pastes it into the box.
bool SetClipboardUnits(std::u16string_view Units);
void PasteInto(TEdit& Edit);

// The user's resize of the form to an outer size in screen pixels.
void ResizeForm(TForm& Form, int Width, int Height);
// What the system sends when the form reaches a monitor of another density:
// WM_DPICHANGED, with the form's rectangle scaled as the system suggests it.
void ChangeDensity(TForm& Form, int Ppi);

// A press of the button as the system makes it (BM_CLICK).
void ClickButton(TButton& Button);
// What an error box showed, read from its windows while it was open.
struct TBoxSeen {
  bool Seen = false;
  std::string Caption, Text;
  std::vector<std::string> Buttons;
  bool StopIcon = false;
  bool OwnerDisabled = false;  // modal to the form
};
// Runs Trigger, which opens a message box, and reads and closes the box from
// inside its loop.
TBoxSeen CloseMessageBoxOf(const TForm& Owner, const std::function<void()>& Trigger);

// The name a screen reader reads for the box, from its accessible object.
std::string AccessibleNameOf(const TEdit& Edit);

}  // namespace forms::testing
