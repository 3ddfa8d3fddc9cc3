// The Windows backend as its tests drive it: what the system would send a
// control (keys, characters, the clipboard, a click) and what it shows (place,
// font, the name a screen reader reads), without windows.h in the tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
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

// The name a screen reader reads for the box, from its accessible object, and
// its role (the system's number) and value.
std::string AccessibleNameOf(const TEdit& Edit);
long AccessibleRoleOf(const TEdit& Edit);
std::string AccessibleValueOf(const TEdit& Edit);
constexpr long TextRole = 0x2A;  // an editable text's

// The class of the window behind a control.
std::string WindowClassOf(const TControl& Control);
// The keys an edit box takes as keys, not characters, with the modifiers held.
enum class TEditKey { Left, Right, Up, Down, Home, End, Delete, Insert };
void PressKey(TEdit& Edit, TEditKey Key, bool Shift = false, bool Control = false);
// A click (or double click) of the left button at X in the box's client area,
// Shift held or not; the button is released after.
void ClickAt(TEdit& Edit, int X, bool Double = false, bool Shift = false);
// The left button pressed at From, the pointer moved to To, released there.
void DragIn(TEdit& Edit, int From, int To);
// The selection as the system counts it (UTF-16 units), through EM_GETSEL and
// EM_SETSEL.
std::pair<size_t, size_t> SelectionOf(const TEdit& Edit);
void SetSelection(TEdit& Edit, int Start, int End);
// The box's text as a reader asks for it: its length (WM_GETTEXTLENGTH) and
// its first units, with room for Room of them (WM_GETTEXT).
size_t TextLengthOf(const TEdit& Edit);
std::u16string TextUnitsOf(const TEdit& Edit, size_t Room);
// The menu's Copy and Cut; the clipboard's text as a program reads it (each
// read renders a copy that was offered without its text).
void CopyFrom(TEdit& Edit);
void CutFrom(TEdit& Edit);
std::u16string ClipboardUnits();

// The list box as UI Automation's clients read it: its own provider, had in
// this process, its properties, its value pattern and its text pattern.
struct TReaderElement {
  bool Answered = false;  // WM_GETOBJECT gave a provider for the root object
  bool Found = false;     // the provider, its value and its text pattern
  std::string Name;
  long ControlType = 0;
  bool Focusable = false, Focused = false, WindowIsTheBox = false, Hosted = false;
  std::u16string Value;
  bool ReadOnly = true;
};
TReaderElement ReaderElementOf(const TEdit& Edit);
// The value pattern's SetValue; its result (0 when done).
long SetReaderValue(TEdit& Edit, const std::u16string& Value);

enum class TTextUnit { Character, Format, Word, Line, Paragraph, Page, Document };
constexpr long ElementGone = static_cast<long>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE

// A range of the box's text pattern (one reference to it).
class TReaderRange {
 public:
  // The text pattern's ranges: the whole text, the selection, what is on
  // screen, and the place at x (client pixels) on the line.
  static TReaderRange Document(const TEdit& Edit);
  static TReaderRange Selection(const TEdit& Edit);
  static TReaderRange Visible(const TEdit& Edit);
  static TReaderRange AtPoint(const TEdit& Edit, int X);
  TReaderRange() = default;
  TReaderRange(TReaderRange&& Other) noexcept : Range_(Other.Range_) { Other.Range_ = nullptr; }
  TReaderRange& operator=(TReaderRange&& Other) noexcept;
  ~TReaderRange();
  explicit operator bool() const { return Range_ != nullptr; }

  // The last call's result (0 for done).
  long Result() const { return Result_; }
  std::u16string Text(int MaxLength);
  // The ends in units from the text's start (CompareEndpoints with the
  // document's range).
  std::pair<long long, long long> Offsets();
  void Expand(TTextUnit Unit);
  int Move(TTextUnit Unit, int Count);
  int MoveEndpoint(bool End, TTextUnit Unit, int Count);
  void MoveEndpointTo(bool End, const TReaderRange& Other, bool OtherEnd);
  void Select();
  void ScrollIntoView(bool AlignToTop);
  TReaderRange Clone();
  bool Equals(const TReaderRange& Other);
  // Left, top, width, height in screen pixels, four per rectangle.
  std::vector<double> Rectangles();
  // The read-only attribute (1 or 0), -1 for none; whether another attribute
  // is answered with the "not supported" value.
  int ReadOnlyAttribute();
  bool AttributeNotSupported(int Attribute);

 private:
  explicit TReaderRange(void* Range) : Range_(Range) {}
  void* Range_ = nullptr;  // an ITextRangeProvider
  long Result_ = 0;
};

}  // namespace forms::testing
