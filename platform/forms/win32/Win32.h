// What the Windows backend's files share: the one way from a control to its
// window and back, window making, colours, fonts and the dialog keys.
#pragma once

#include <windows.h>
// After windows.h, whose types they use.
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Backend.h"
#include "platform/forms/list/ListEditText.h"
#include "platform/rtl/System.h"

namespace forms {

// The window behind a control: every control's handle is the window it made.
inline HWND HwndOf(const TControl& Control) noexcept { return static_cast<HWND>(Control.Handle()); }
// The control a window of ours stands for (its user data); null for others.
TControl* ControlOf(HWND Window) noexcept;
// Makes Window the control's (raises EOutOfMemory, the window destroyed, when
// the system keeps no note of it).
void Attach(HWND Window, TControl* Control);

// A child window of a system class for Control, parked until the loader puts it
// on its form. Raises EOutOfMemory when the system makes none.
HWND MakeChild(const wchar_t* ClassName, DWORD Style, DWORD ExStyle, TControl* Control);
// Where controls wait for their form: a hidden window of the program.
HWND ParkingWindow();
// The program's own window classes, registered once: the form's and the
// radio group's.
const wchar_t* FormClassName();
const wchar_t* GroupClassName();
LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L);
LRESULT CALLBACK GroupProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

inline std::wstring Wide(std::string_view Text) { return System::WideFromUtf8(Text); }
inline std::string Narrow(std::wstring_view Text) { return System::Utf8FromWide(Text); }

// Colours as the system takes them; the system colours by their index.
COLORREF ToColorRef(TColor Color) noexcept;
// One brush per colour, kept for the program's life.
HBRUSH BrushOf(TColor Color);
// One font per face, height in screen pixels and style, kept for the program's life.
HFONT FontOf(const TFont& Font, int ScreenHeight);

// Per-monitor density where the system has it (Density.cpp): the process asks
// for it once; a window's density, 96 when the system has none that is sane.
void BecomeDensityAware();
int WindowDensity(HWND Window);

// What a control's parent answers to WM_CTLCOLOR*: the control's colours.
LRESULT ControlColors(HWND Parent, HDC Dc, HWND Child);

// The keys a dialog gives its controls (Tab, Shift+Tab, Enter, arrows among
// radio items), taken before the focused control sees them; true when Message
// was one of them and is done.
bool DialogKey(const MSG& Message);

// A screen reader reads this much of a list box's value (MSAA's and UI
// Automation's): a list can hold billions of characters, and the value is
// made for each request.
constexpr size_t ValueUnits = 65534;

// The name each edit box gives a screen reader (Accessibility.cpp): the label
// or radio item on its row, else the program's title.
void NameEditBoxes(const TForm& Form);
// A named box's answer to WM_GETOBJECT; 0 for the system's own.
LRESULT AccessibleObject(HWND Window, WPARAM W, LPARAM L) noexcept;
void ForgetAccessibleName(HWND Window) noexcept;
// A named box's name; empty for a window with none.
std::wstring EditBoxName(HWND Window);

// The edit box's own editing (EditBox.cpp): undo and redo through the shared
// history, a paste's first line, refusals when memory runs out.
void TakeOverEditing(TEdit& Edit);
void ForgetHistory(TEdit& Edit) noexcept;

void ReportOutOfMemory(TEdit* Edit);

// The context menu of a box (EditMenu.cpp): what the box can do, and the
// command chosen (EM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_SETSEL for
// Select All), 0 for none. At is the message's point; -1 from the keyboard.
struct TEditMenuState {
  bool ReadOnly = false, Undo = false, Selected = false, SelectAll = false;
};
UINT TrackEditMenu(HWND Window, LPARAM At, const TEditMenuState& Can);

// The clipboard (Clipboard.cpp): its text up to its first line break, by the
// shared paste rules (empty when there is none), and a list box's copy, held
// as the list's view or as the copied text until a program asks for it.
std::u16string ClipboardFirstLine(HWND Window);
struct TCopiedText {
  std::shared_ptr<const TListText> View;
  // In order: bytes From..From + Bytes of the view, or a text of its own
  // (what the user typed or pasted into the list).
  struct TPart {
    uint64_t From = 0, Bytes = 0;
    std::string Text;
  };
  std::vector<TPart> Parts;
};
// Puts Copied on the clipboard without its text, Owner's until another copy
// replaces it (Held keeps it meanwhile); false when the clipboard cannot be had.
bool OfferClipboard(HWND Owner, std::shared_ptr<const TCopiedText> Copied, std::shared_ptr<const TCopiedText>& Held);
// The owner's answer to the clipboard's messages (the text rendered, or the
// copy forgotten); true when Message was one of them.
bool ClipboardMessage(HWND Owner, UINT Message, WPARAM W, std::shared_ptr<const TCopiedText>& Held) noexcept;

// The list box (ListBox.cpp): a window of the program's own class for Edit,
// at Bounds in Parent, that shows a list's view or any text with the user's
// edits over it; EOutOfMemory when it cannot be made.
HWND MakeListBox(TEdit& Edit, HWND Parent, const RECT& Bounds);
// The text of a list box window; null for any other window.
const TListEditText* ListBoxText(HWND Window) noexcept;
// A text the program sets: the caret at the start, no history.
void SetListBoxView(HWND Window, std::shared_ptr<const TListText> View);
void SetListBoxText(HWND Window, std::string_view Text);
// What the list box's text pattern asks of it, in bytes of its text: what is
// on screen (bytes First..End; the line's top and height and the text's right
// edge in the client area), a byte's x there (First <= Byte <= End) and the
// byte under an x, its selection set (and drawn), a byte brought on screen,
// and up to Room units of its text from unit FromUnit, with a null after.
struct TListBoxShown {
  uint64_t First = 0, End = 0;
  int Top = 0, Height = 0, Right = 0;
};
bool ListBoxShown(HWND Window, TListBoxShown& Shown);
int ListBoxXOf(HWND Window, uint64_t Byte);
uint64_t ListBoxByteAt(HWND Window, int X);
void ListBoxSelect(HWND Window, uint64_t Anchor, uint64_t Caret);
void ListBoxReveal(HWND Window, uint64_t Byte);
size_t ListBoxUnits(HWND Window, uint64_t FromUnit, wchar_t* Out, size_t Room);
// The list box's UI Automation provider (ListAutomation.cpp): the answer to
// WM_GETOBJECT for its root object (0 for any other request), the events of
// a change of its text or its selection, and its end with the window.
LRESULT ListAutomationObject(HWND Window, WPARAM W, LPARAM L) noexcept;
void ListAutomationChanged(HWND Window, bool Text) noexcept;
void ListAutomationGone(HWND Window) noexcept;
// The provider itself (its IUnknown, a reference of the caller's), for
// tests in the same process; null for another window.
void* ListAutomationProvider(HWND Window) noexcept;

// The box's name for a screen reader goes with it to its new window.
void MoveAccessibleName(HWND From, HWND To) noexcept;

// The largest text an edit box holds: 2^31 - 2 UTF-16 units.
constexpr size_t MaxEditUnits = 0x7FFFFFFE;

}  // namespace forms
