// The Windows backend as its tests drive it (Testing.h).
#include "platform/forms/win32/Testing.h"

#include <oleacc.h>

#include "platform/forms/win32/Automation.h"
#include "platform/forms/win32/Win32.h"

namespace forms::testing {

// GetWindowRect answers in screen pixels, and the RECT is then mapped as two points into the
// client area of the topmost parent. A control at screen 110,250 to 210,275 in a form whose client
// area starts at 100,200 gives {10, 50, 100, 25}. GA_ROOT, not the direct parent, keeps a control
// nested in another window measured from the form.
TBounds BoundsOf(const TControl& Control) {
  HWND Window = HwndOf(Control);
  RECT R;
  GetWindowRect(Window, &R);
  MapWindowPoints(HWND_DESKTOP, GetAncestor(Window, GA_ROOT), reinterpret_cast<POINT*>(&R), 2);
  return {R.left, R.top, R.right - R.left, R.bottom - R.top};
}

namespace {
LOGFONTW FontOf(const TControl& Control) {
  HWND Window = HwndOf(Control);
  // A radio group's font is its frame's.
  if (dynamic_cast<const TRadioGroup*>(&Control) != nullptr) Window = GetWindow(Window, GW_CHILD);
  // Zeroed first: a window that answers WM_GETFONT with null draws with the system font,
  // GetObjectW then fills nothing, and the callers read an empty face and height 0.
  LOGFONTW Font{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(Window, WM_GETFONT, 0, 0)), sizeof Font, &Font);
  return Font;
}
}  // namespace

std::string FontFaceOf(const TControl& Control) { return Narrow(FontOf(Control).lfFaceName); }
int FontHeightOf(const TControl& Control) { return static_cast<int>(FontOf(Control).lfHeight); }

// Follows the message loop's order: DialogKey is offered the key first, and only a key it leaves
// is dispatched to the focused window. No TranslateMessage runs here, so a dispatched key brings
// no WM_CHAR with it.
bool PressDialogKey(TDialogKey Key) {
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE Shift = State[VK_SHIFT];
  // WM_KEYDOWN does not carry Shift, so it is set in the thread's key table, where 0x80 is the
  // "down" bit. For the other keys it is cleared, so a Shift really held during the run does not
  // turn Tab into Shift+Tab.
  State[VK_SHIFT] = Key == TDialogKey::ShiftTab ? 0x80 : 0;
  SetKeyboardState(State);
  MSG Message{};
  Message.hwnd = GetFocus();
  Message.message = WM_KEYDOWN;
  // Tab and ShiftTab give the same virtual key and differ only by the Shift byte above. The last
  // branch takes whatever is not named, so a key added to TDialogKey needs a branch of its own or
  // it is sent as Down.
  Message.wParam = Key == TDialogKey::Tab || Key == TDialogKey::ShiftTab ? VK_TAB
                   : Key == TDialogKey::Enter                             ? VK_RETURN
                   : Key == TDialogKey::Up                                ? VK_UP
                                                                          : VK_DOWN;
  const bool Taken = DialogKey(Message);
  if (!Taken) DispatchMessageW(&Message);
  // Only the Shift byte was changed, so putting it back restores the table as it was read at the
  // start.
  State[VK_SHIFT] = Shift;
  SetKeyboardState(State);
  return Taken;
}

TControl* FocusedControl(const TForm& Form) { return Form.ActiveControl(); }

// One message per UTF-16 unit, so a character outside the basic plane arrives as two WM_CHARs, the
// high half first. SendMessageW returns after the box has handled each, so the text can be read
// right after the call.
void TypeInto(TEdit& Edit, std::u16string_view Units) {
  for (const char16_t Unit : Units) SendMessageW(HwndOf(Edit), WM_CHAR, Unit, 1);
}

void MenuUndo(TEdit& Edit) { SendMessageW(HwndOf(Edit), WM_UNDO, 0, 0); }
bool MenuCanUndo(const TEdit& Edit) { return SendMessageW(HwndOf(Edit), EM_CANUNDO, 0, 0) != 0; }

bool SetClipboardUnits(std::u16string_view Units) {
  // The clipboard takes only movable global memory. The extra unit holds the terminating null:
  // three units need 8 bytes, and an empty text still needs 2.
  HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, (Units.size() + 1) * sizeof(wchar_t));
  if (Block == nullptr) return false;
  auto* Data = static_cast<wchar_t*>(GlobalLock(Block));
  for (size_t I = 0; I < Units.size(); ++I) Data[I] = static_cast<wchar_t>(Units[I]);
  Data[Units.size()] = L'\0';
  GlobalUnlock(Block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(Block);
    return false;
  }
  EmptyClipboard();
  // On success the system owns the block and it must not be freed here. It stays ours, and is
  // freed, only when the clipboard could not be opened or did not take it.
  const bool Set = SetClipboardData(CF_UNICODETEXT, Block) != nullptr;
  CloseClipboard();
  if (!Set) GlobalFree(Block);
  return Set;
}

void PasteInto(TEdit& Edit) { SendMessageW(HwndOf(Edit), WM_PASTE, 0, 0); }

void ResizeForm(TForm& Form, int Width, int Height) {
  SetWindowPos(HwndOf(Form), nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps the top left corner and scales the outer size by Ppi / Old: a 400 by 300 window going from
// 96 to 144 is suggested as 600 by 450. Old is read before the message is sent, since handling it
// may change the form's density.
void ChangeDensity(TForm& Form, int Ppi) {
  HWND Window = HwndOf(Form);
  RECT R;
  GetWindowRect(Window, &R);
  const int Old = Form.PixelsPerInch();
  RECT Suggested{R.left, R.top, R.left + MulDiv(R.right - R.left, Ppi, Old), R.top + MulDiv(R.bottom - R.top, Ppi, Old)};
  // The system puts the horizontal and the vertical density into the two halves of wParam, and the
  // suggested rectangle's address into lParam. The message is sent, not posted, so Suggested
  // outlives its use.
  SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(Ppi, Ppi), reinterpret_cast<LPARAM>(&Suggested));
}

namespace {

// What the timer callback shares with CloseMessageBoxOf. A TIMERPROC gets no pointer of the
// caller's, so the way to it is the global Watch, which points at a local of CloseMessageBoxOf and
// is set only while that runs. One box can be watched at a time.
struct TBoxWatch {
  HWND Owner;
  TBoxSeen Seen;
};
TBoxWatch* Watch = nullptr;

// Sorts a child of the box by its class: a button gives its caption, a static of type SS_ICON the
// icon flag, another static with text the message. With several such texts the last one enumerated
// stays. TRUE keeps the enumeration going.
BOOL CALLBACK ReadChild(HWND Child, LPARAM) {
  wchar_t Class[32] = {};
  GetClassNameW(Child, Class, 32);
  const int Length = GetWindowTextLengthW(Child);
  std::wstring Text(static_cast<size_t>(Length) + 1, L'\0');
  // The length asked for beforehand may be larger than the text, so the string is cut to the count
  // really copied.
  Text.resize(static_cast<size_t>(GetWindowTextW(Child, Text.data(), Length + 1)));
  const LONG Style = GetWindowLongW(Child, GWL_STYLE);
  if (lstrcmpiW(Class, L"Button") == 0) Watch->Seen.Buttons.push_back(Narrow(Text));
  else if (lstrcmpiW(Class, L"Static") == 0 && (Style & SS_TYPEMASK) == SS_ICON) Watch->Seen.StopIcon = true;
  else if (lstrcmpiW(Class, L"Static") == 0 && !Text.empty()) Watch->Seen.Text = Narrow(Text);
  return TRUE;
}

// "#32770" is the system's class for dialogs, message boxes among them. FALSE ends the enumeration
// at the first visible one, whose handle goes out through the pointer in Found.
BOOL CALLBACK FindBox(HWND Window, LPARAM Found) {
  wchar_t Class[16] = {};
  GetClassNameW(Window, Class, 16);
  if (lstrcmpW(Class, L"#32770") != 0 || !IsWindowVisible(Window)) return TRUE;
  *reinterpret_cast<HWND*>(Found) = Window;
  return FALSE;
}

// Runs inside the message box's own modal loop, which dispatches the thread's timer messages.
// Until the box is visible it returns and the next tick, 50 ms later, looks again.
void CALLBACK LookForBox(HWND, UINT, UINT_PTR Timer, DWORD) {
  HWND Box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&Box));
  if (Box == nullptr) return;
  // Stopped before reading, so that later ticks do not read the box a second time and list its
  // buttons twice.
  KillTimer(nullptr, Timer);
  Watch->Seen.Seen = true;
  Watch->Seen.OwnerDisabled = !IsWindowEnabled(Watch->Owner);
  wchar_t Caption[256] = {};
  GetWindowTextW(Box, Caption, 256);
  Watch->Seen.Caption = Narrow(Caption);
  EnumChildWindows(Box, ReadChild, 0);
  // Posted, not sent: the box handles it from its own loop once this callback has returned, and
  // everything has been read by then.
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
}

}  // namespace

TBoxSeen CloseMessageBoxOf(const TForm& Owner, const std::function<void()>& Trigger) {
  TBoxWatch Here{HwndOf(Owner), {}};
  Watch = &Here;
  // Set before Trigger, which does not return until the box is closed. Without a window the system
  // ignores the id 0 and makes its own, so the returned id is the one to kill.
  const UINT_PTR Timer = SetTimer(nullptr, 0, 50, LookForBox);
  Trigger();
  // Needed when Trigger opened no box, as LookForBox has then not stopped the timer; the result's
  // Seen stays false in that case. Watch is cleared after this, since a tick would read through
  // it.
  KillTimer(nullptr, Timer);
  Watch = nullptr;
  return Here.Seen;
}

void ClickButton(TButton& Button) { SendMessageW(HwndOf(Button), BM_CLICK, 0, 0); }

// The two texts in brackets tell a box without an accessible object from one whose object gives no
// name. The test is for S_OK itself because get_accName answers S_FALSE, a success code, when
// there is no name.
std::string AccessibleNameOf(const TEdit& Edit) {
  IAccessible* Object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(HwndOf(Edit), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&Object))))
    return "(no accessible object)";
  VARIANT Self;
  Self.vt = VT_I4;
  Self.lVal = CHILDID_SELF;
  BSTR Name = nullptr;
  std::string Result = "(no name)";
  if (Object->get_accName(Self, &Name) == S_OK && Name != nullptr) {
    Result = Narrow(std::wstring_view(Name, SysStringLen(Name)));
    SysFreeString(Name);
  }
  Object->Release();
  return Result;
}

namespace {

// Lends the box's accessible object to Read and releases it afterwards, so Read must not keep the
// pointer without a reference of its own. When there is no object Read is not called, and the
// callers' preset results (-1, "(no value)") stand.
template <class TRead>
bool WithObject(const TEdit& Edit, const TRead& Read) {
  IAccessible* Object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(HwndOf(Edit), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&Object))))
    return false;
  VARIANT Self;
  Self.vt = VT_I4;
  Self.lVal = CHILDID_SELF;
  Read(*Object, Self);
  Object->Release();
  return true;
}

}  // namespace

long AccessibleRoleOf(const TEdit& Edit) {
  long Role = -1;
  WithObject(Edit, [&](IAccessible& Object, VARIANT Self) {
    VARIANT Got;
    VariantInit(&Got);
    // A role may also come as a string, which is left as -1; VariantClear then frees it.
    if (Object.get_accRole(Self, &Got) == S_OK && Got.vt == VT_I4) Role = Got.lVal;
    VariantClear(&Got);
  });
  return Role;
}

std::string AccessibleValueOf(const TEdit& Edit) {
  std::string Result = "(no value)";
  WithObject(Edit, [&](IAccessible& Object, VARIANT Self) {
    BSTR Value = nullptr;
    if (Object.get_accValue(Self, &Value) == S_OK && Value != nullptr)
      Result = Narrow(std::wstring_view(Value, SysStringLen(Value)));
    SysFreeString(Value);
  });
  return Result;
}

std::string WindowClassOf(const TControl& Control) {
  wchar_t Class[64] = {};
  GetClassNameW(HwndOf(Control), Class, 64);
  return Narrow(Class);
}

void PressKey(TEdit& Edit, TEditKey Key, bool Shift, bool Control) {
  // Indexed by TEditKey's number, so both lists must keep the same order: End is 5, and Keys[5] is
  // VK_END.
  static constexpr WPARAM Keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_DELETE, VK_INSERT};
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE Was[2] = {State[VK_SHIFT], State[VK_CONTROL]};
  State[VK_SHIFT] = Shift ? 0x80 : 0;
  State[VK_CONTROL] = Control ? 0x80 : 0;
  SetKeyboardState(State);
  // Goes straight to the box, without the DialogKey step of PressDialogKey. The modifiers are set
  // in the key table around it, because the message itself does not carry them.
  SendMessageW(HwndOf(Edit), WM_KEYDOWN, Keys[static_cast<int>(Key)], 1);
  State[VK_SHIFT] = Was[0];
  State[VK_CONTROL] = Was[1];
  SetKeyboardState(State);
}

void ClickAt(TEdit& Edit, int X, bool Double, bool Shift) {
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE Was = State[VK_SHIFT];
  State[VK_SHIFT] = Shift ? 0x80 : 0;
  SetKeyboardState(State);
  HWND Window = HwndOf(Edit);
  RECT R;
  GetClientRect(Window, &R);
  // The client area starts at 0, so half of bottom is the middle of the box's height.
  const LPARAM At = MAKELPARAM(X, R.bottom / 2);
  // A double click is sent as WM_LBUTTONDBLCLK alone, with no single click before it. Shift is
  // found only in the key table, as wParam names just the left button.
  SendMessageW(Window, Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, At);
  SendMessageW(Window, WM_LBUTTONUP, 0, At);
  State[VK_SHIFT] = Was;
  SetKeyboardState(State);
}

void DragIn(TEdit& Edit, int From, int To) {
  HWND Window = HwndOf(Edit);
  RECT R;
  GetClientRect(Window, &R);
  SendMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(From, R.bottom / 2));
  // Two moves, so that the box sees the pointer on its way: from 10 to 50 it passes 30 and then
  // 50.
  SendMessageW(Window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((From + To) / 2, R.bottom / 2));
  SendMessageW(Window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(To, R.bottom / 2));
  SendMessageW(Window, WM_LBUTTONUP, 0, MAKELPARAM(To, R.bottom / 2));
}

std::pair<size_t, size_t> SelectionOf(const TEdit& Edit) {
  DWORD From = 0, To = 0;
  // The ends are taken through the pointers because the message's return value packs them into 16
  // bits each, too few for a long text.
  SendMessageW(HwndOf(Edit), EM_GETSEL, reinterpret_cast<WPARAM>(&From), reinterpret_cast<LPARAM>(&To));
  return {From, To};
}

void SetSelection(TEdit& Edit, int Start, int End) { SendMessageW(HwndOf(Edit), EM_SETSEL, Start, End); }

size_t TextLengthOf(const TEdit& Edit) { return static_cast<size_t>(GetWindowTextLengthW(HwndOf(Edit))); }

std::u16string TextUnitsOf(const TEdit& Edit, size_t Room) {
  std::u16string Units(Room + 1, u'\0');
  // The size given includes the null: with Room 3 the buffer holds 4 units and "abcdef" reads as
  // "abc".
  const int Got = GetWindowTextW(HwndOf(Edit), reinterpret_cast<wchar_t*>(Units.data()), static_cast<int>(Room + 1));
  Units.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
  return Units;
}

void CopyFrom(TEdit& Edit) { SendMessageW(HwndOf(Edit), WM_COPY, 0, 0); }
void CutFrom(TEdit& Edit) { SendMessageW(HwndOf(Edit), WM_CUT, 0, 0); }

std::u16string ClipboardUnits() {
  std::u16string Units;
  if (!OpenClipboard(nullptr)) return u"(no clipboard)";
  if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* Text = static_cast<const char16_t*>(GlobalLock(Data))) {
      // The block can be larger than its text, so the text ends at the first null, or at the
      // block's end if there is none. The handle stays the clipboard's and is not freed.
      const std::u16string_view Block(Text, GlobalSize(Data) / sizeof(char16_t));
      Units.assign(Block.substr(0, Block.find(u'\0')));
      GlobalUnlock(Data);
    }
  } else {
    Units = u"(empty)";
  }
  CloseClipboard();
  return Units;
}

namespace {

using namespace forms::automation;

template <class TInterface>
TInterface* ProviderAs(const TEdit& Edit, const IID& Id) {
  auto* Provider = static_cast<IUnknown*>(ListAutomationProvider(HwndOf(Edit)));
  if (Provider == nullptr) return nullptr;
  TInterface* Out = nullptr;
  if (FAILED(Provider->QueryInterface(Id, reinterpret_cast<void**>(&Out)))) Out = nullptr;
  Provider->Release();
  return Out;
}

// Takes over the BSTR and frees it. Null gives an empty text, and the stored length keeps nulls
// inside the text.
std::u16string Units(BSTR Text) {
  std::u16string Result(reinterpret_cast<const char16_t*>(Text), Text != nullptr ? SysStringLen(Text) : 0);
  SysFreeString(Text);
  return Result;
}

ITextRangeProvider* Provided(ITextRangeProvider* Range) { return Range; }

// The first range of an array of them, a reference of the caller's.
ITextRangeProvider* First(SAFEARRAY* Ranges) {
  ITextRangeProvider* Range = nullptr;
  LONG I = 0;
  IUnknown* Item = nullptr;
  if (Ranges != nullptr && Ranges->rgsabound[0].cElements > 0 && SUCCEEDED(SafeArrayGetElement(Ranges, &I, &Item))) {
    Item->QueryInterface(IID_ITextRangeProvider, reinterpret_cast<void**>(&Range));
    // SafeArrayGetElement added a reference to the item, separate from the array's own, which
    // SafeArrayDestroy releases. Range holds another, so it outlives both.
    Item->Release();
  }
  if (Ranges != nullptr) SafeArrayDestroy(Ranges);
  return Range;
}

// Which is 0 for the whole text, 1 for the selection, 2 for the visible part and 3 for the place
// at X, the only one that uses X. The range is the caller's reference, or null when the box has no
// text provider or gave no range.
ITextRangeProvider* RangeOf(const TEdit& Edit, int Which, int X) {
  ITextProvider* Text = ProviderAs<ITextProvider>(Edit, IID_ITextProvider);
  if (Text == nullptr) return nullptr;
  ITextRangeProvider* Range = nullptr;
  SAFEARRAY* Ranges = nullptr;
  if (Which == 0) Text->get_DocumentRange(&Range);
  if (Which == 1 && SUCCEEDED(Text->GetSelection(&Ranges))) Range = First(Ranges);
  if (Which == 2 && SUCCEEDED(Text->GetVisibleRanges(&Ranges))) Range = First(Ranges);
  if (Which == 3) {
    RECT Client;
    GetClientRect(HwndOf(Edit), &Client);
    POINT At{X, Client.bottom / 2};
    // RangeFromPoint takes screen coordinates, while X is in the box's client area.
    ClientToScreen(HwndOf(Edit), &At);
    Text->RangeFromPoint(TPoint{double(At.x), double(At.y)}, &Range);
  }
  Text->Release();
  return Provided(Range);
}

// TReaderRange keeps its range as void*, so its header needs none of the automation types. The
// cast back is valid only because the pointer stored was an ITextRangeProvider*, not another
// interface of the object.
ITextRangeProvider* Of(void* Range) { return static_cast<ITextRangeProvider*>(Range); }

}  // namespace

TReaderElement ReaderElementOf(const TEdit& Edit) {
  TReaderElement Seen;
  // Tests the window's answer to the message on its own; the interfaces below come from
  // ListAutomationProvider directly, not from this answer.
  Seen.Answered = SendMessageW(HwndOf(Edit), WM_GETOBJECT, 0, RootObjectId) != 0;
  auto* Element = ProviderAs<IRawElementProviderSimple>(Edit, IID_IRawElementProviderSimple);
  IValueProvider* Value = ProviderAs<IValueProvider>(Edit, IID_IValueProvider);
  IUnknown* Text = nullptr;
  if (Element != nullptr) Element->GetPatternProvider(TextPatternId, &Text);
  Seen.Found = Element != nullptr && Value != nullptr && Text != nullptr;
  if (Element != nullptr) {
    VARIANT V;
    if (Element->GetPropertyValue(UIA_NamePropertyId, &V) == S_OK && V.vt == VT_BSTR)
      Seen.Name = Narrow(std::wstring_view(V.bstrVal, SysStringLen(V.bstrVal)));
    // Frees the name's BSTR. The numbers and flags read into V after this own nothing.
    VariantClear(&V);
    if (Element->GetPropertyValue(UIA_ControlTypePropertyId, &V) == S_OK && V.vt == VT_I4) Seen.ControlType = V.lVal;
    if (Element->GetPropertyValue(UIA_IsKeyboardFocusablePropertyId, &V) == S_OK && V.vt == VT_BOOL)
      Seen.Focusable = V.boolVal != VARIANT_FALSE;
    if (Element->GetPropertyValue(UIA_HasKeyboardFocusPropertyId, &V) == S_OK && V.vt == VT_BOOL)
      Seen.Focused = V.boolVal != VARIANT_FALSE;
    if (Element->GetPropertyValue(UIA_NativeWindowHandlePropertyId, &V) == S_OK && V.vt == VT_I4)
      Seen.WindowIsTheBox = V.lVal == static_cast<LONG>(reinterpret_cast<LONG_PTR>(HwndOf(Edit)));
    IRawElementProviderSimple* Host = nullptr;
    Seen.Hosted = Element->get_HostRawElementProvider(&Host) == S_OK && Host != nullptr;
    if (Host != nullptr) Host->Release();
    Element->Release();
  }
  if (Value != nullptr) {
    BSTR Read = nullptr;
    if (Value->get_Value(&Read) == S_OK) Seen.Value = Units(Read);
    // Preset to TRUE, so a call that fails without an answer is seen as read-only.
    BOOL ReadOnly = TRUE;
    Value->get_IsReadOnly(&ReadOnly);
    Seen.ReadOnly = ReadOnly != FALSE;
    Value->Release();
  }
  if (Text != nullptr) Text->Release();
  return Seen;
}

long SetReaderValue(TEdit& Edit, const std::u16string& Text) {
  IValueProvider* Value = ProviderAs<IValueProvider>(Edit, IID_IValueProvider);
  if (Value == nullptr) return E_NOINTERFACE;
  const HRESULT Result = Value->SetValue(reinterpret_cast<const wchar_t*>(Text.c_str()));
  Value->Release();
  return Result;
}

TReaderRange TReaderRange::Document(const TEdit& Edit) { return TReaderRange(RangeOf(Edit, 0, 0)); }
TReaderRange TReaderRange::Selection(const TEdit& Edit) { return TReaderRange(RangeOf(Edit, 1, 0)); }
TReaderRange TReaderRange::Visible(const TEdit& Edit) { return TReaderRange(RangeOf(Edit, 2, 0)); }
TReaderRange TReaderRange::AtPoint(const TEdit& Edit, int X) { return TReaderRange(RangeOf(Edit, 3, X)); }

TReaderRange& TReaderRange::operator=(TReaderRange&& Other) noexcept {
  // The range held before goes to Other and is released by its destructor. Result_ is not
  // exchanged.
  std::swap(Range_, Other.Range_);
  return *this;
}
TReaderRange::~TReaderRange() {
  if (Range_ != nullptr) Of(Range_)->Release();
}

// Like the other calls on a range, needs one that is not null (operator bool tells) and leaves the
// provider's answer in Result_. A failure that gives no text reads as an empty one.
std::u16string TReaderRange::Text(int MaxLength) {
  BSTR Text = nullptr;
  Result_ = Of(Range_)->GetText(MaxLength, &Text);
  return Units(Text);
}

// Gets from the range to its element, text pattern and document range, then measures both ends
// from the document's start: a range over units 5 to 9 gives {5, 9}. This relies on the provider
// answering CompareEndpoints with a distance, not just a sign. {-1, -1} means no document range
// was had; Result_ tells only how GetEnclosingElement went.
std::pair<long long, long long> TReaderRange::Offsets() {
  IRawElementProviderSimple* Element = nullptr;
  Result_ = Of(Range_)->GetEnclosingElement(&Element);
  if (Element == nullptr) return {-1, -1};
  IUnknown* Pattern = nullptr;
  Element->GetPatternProvider(TextPatternId, &Pattern);
  Element->Release();
  ITextProvider* Text = nullptr;
  if (Pattern != nullptr) Pattern->QueryInterface(IID_ITextProvider, reinterpret_cast<void**>(&Text));
  if (Pattern != nullptr) Pattern->Release();
  ITextRangeProvider* Whole = nullptr;
  if (Text != nullptr) Text->get_DocumentRange(&Whole);
  if (Text != nullptr) Text->Release();
  if (Whole == nullptr) return {-1, -1};
  int Start = -1, End = -1;
  Of(Range_)->CompareEndpoints(EndpointStart, Whole, EndpointStart, &Start);
  Of(Range_)->CompareEndpoints(EndpointEnd, Whole, EndpointStart, &End);
  Whole->Release();
  return {Start, End};
}

// The header's TTextUnit and automation's are separate enums and the cast passes the bare number,
// so both must keep the same order.
void TReaderRange::Expand(TTextUnit Unit) { Result_ = Of(Range_)->ExpandToEnclosingUnit(static_cast<automation::TTextUnit>(Unit)); }

// Returns the units really moved, which can be fewer than Count at an end of the text.
int TReaderRange::Move(TTextUnit Unit, int Count) {
  int Moved = 0;
  Result_ = Of(Range_)->Move(static_cast<automation::TTextUnit>(Unit), Count, &Moved);
  return Moved;
}

int TReaderRange::MoveEndpoint(bool End, TTextUnit Unit, int Count) {
  int Moved = 0;
  Result_ = Of(Range_)->MoveEndpointByUnit(End ? EndpointEnd : EndpointStart, static_cast<automation::TTextUnit>(Unit), Count,
                                           &Moved);
  return Moved;
}

void TReaderRange::MoveEndpointTo(bool End, const TReaderRange& Other, bool OtherEnd) {
  Result_ = Of(Range_)->MoveEndpointByRange(End ? EndpointEnd : EndpointStart, Of(Other.Range_),
                                            OtherEnd ? EndpointEnd : EndpointStart);
}

void TReaderRange::Select() { Result_ = Of(Range_)->Select(); }
void TReaderRange::ScrollIntoView(bool AlignToTop) { Result_ = Of(Range_)->ScrollIntoView(AlignToTop); }

// Result_ is set on this range, not on the copy. When the call gives no copy the new range is
// empty and must not be used.
TReaderRange TReaderRange::Clone() {
  ITextRangeProvider* Copy = nullptr;
  Result_ = Of(Range_)->Clone(&Copy);
  return TReaderRange(Copy);
}

bool TReaderRange::Equals(const TReaderRange& Other) {
  BOOL Same = FALSE;
  Result_ = Of(Range_)->Compare(Of(Other.Range_), &Same);
  return Same != FALSE;
}

std::vector<double> TReaderRange::Rectangles() {
  SAFEARRAY* Array = nullptr;
  Result_ = Of(Range_)->GetBoundingRectangles(&Array);
  std::vector<double> Values;
  if (Array == nullptr) return Values;
  // The array is flat, four numbers for a rectangle, so two rectangles give eight values.
  for (LONG I = 0; I < static_cast<LONG>(Array->rgsabound[0].cElements); ++I) {
    double V = 0;
    SafeArrayGetElement(Array, &I, &V);
    Values.push_back(V);
  }
  SafeArrayDestroy(Array);
  return Values;
}

int TReaderRange::ReadOnlyAttribute() {
  VARIANT V;
  Result_ = Of(Range_)->GetAttributeValue(IsReadOnlyAttributeId, &V);
  const int Seen = V.vt == VT_BOOL ? (V.boolVal != VARIANT_FALSE ? 1 : 0) : -1;
  VariantClear(&V);
  return Seen;
}

bool TReaderRange::AttributeNotSupported(int Attribute) {
  VARIANT V;
  Result_ = Of(Range_)->GetAttributeValue(Attribute, &V);
  IUnknown* NotSupported = nullptr;
  if (Core().GetReservedNotSupportedValue != nullptr) Core().GetReservedNotSupportedValue(&NotSupported);
  // "Not supported" is one reserved object of UI Automation, recognised by its address. Where the
  // function that hands it out is not there, the answer is false.
  const bool Same = V.vt == VT_UNKNOWN && NotSupported != nullptr && V.punkVal == NotSupported;
  if (NotSupported != nullptr) NotSupported->Release();
  VariantClear(&V);
  return Same;
}

}  // namespace forms::testing
