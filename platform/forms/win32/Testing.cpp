// The Windows backend as its tests drive it (Testing.h).
#include "platform/forms/win32/Testing.h"

#include <oleacc.h>

#include "platform/forms/win32/Win32.h"

namespace forms::testing {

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
  LOGFONTW Font{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(Window, WM_GETFONT, 0, 0)), sizeof Font, &Font);
  return Font;
}
}  // namespace

std::string FontFaceOf(const TControl& Control) { return Narrow(FontOf(Control).lfFaceName); }
int FontHeightOf(const TControl& Control) { return static_cast<int>(FontOf(Control).lfHeight); }

bool PressDialogKey(TDialogKey Key) {
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE Shift = State[VK_SHIFT];
  State[VK_SHIFT] = Key == TDialogKey::ShiftTab ? 0x80 : 0;
  SetKeyboardState(State);
  MSG Message{};
  Message.hwnd = GetFocus();
  Message.message = WM_KEYDOWN;
  Message.wParam = Key == TDialogKey::Tab || Key == TDialogKey::ShiftTab ? VK_TAB
                   : Key == TDialogKey::Enter                             ? VK_RETURN
                   : Key == TDialogKey::Up                                ? VK_UP
                                                                          : VK_DOWN;
  const bool Taken = DialogKey(Message);
  if (!Taken) DispatchMessageW(&Message);
  State[VK_SHIFT] = Shift;
  SetKeyboardState(State);
  return Taken;
}

TControl* FocusedControl(const TForm& Form) { return Form.ActiveControl(); }

void TypeInto(TEdit& Edit, std::u16string_view Units) {
  for (const char16_t Unit : Units) SendMessageW(HwndOf(Edit), WM_CHAR, Unit, 1);
}

void MenuUndo(TEdit& Edit) { SendMessageW(HwndOf(Edit), WM_UNDO, 0, 0); }
bool MenuCanUndo(const TEdit& Edit) { return SendMessageW(HwndOf(Edit), EM_CANUNDO, 0, 0) != 0; }

bool SetClipboardUnits(std::u16string_view Units) {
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
  const bool Set = SetClipboardData(CF_UNICODETEXT, Block) != nullptr;
  CloseClipboard();
  if (!Set) GlobalFree(Block);
  return Set;
}

void PasteInto(TEdit& Edit) { SendMessageW(HwndOf(Edit), WM_PASTE, 0, 0); }

void ResizeForm(TForm& Form, int Width, int Height) {
  SetWindowPos(HwndOf(Form), nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChangeDensity(TForm& Form, int Ppi) {
  HWND Window = HwndOf(Form);
  RECT R;
  GetWindowRect(Window, &R);
  const int Old = Form.PixelsPerInch();
  RECT Suggested{R.left, R.top, R.left + MulDiv(R.right - R.left, Ppi, Old), R.top + MulDiv(R.bottom - R.top, Ppi, Old)};
  SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(Ppi, Ppi), reinterpret_cast<LPARAM>(&Suggested));
}

namespace {

struct TBoxWatch {
  HWND Owner;
  TBoxSeen Seen;
};
TBoxWatch* Watch = nullptr;

BOOL CALLBACK ReadChild(HWND Child, LPARAM) {
  wchar_t Class[32] = {};
  GetClassNameW(Child, Class, 32);
  const int Length = GetWindowTextLengthW(Child);
  std::wstring Text(static_cast<size_t>(Length) + 1, L'\0');
  Text.resize(static_cast<size_t>(GetWindowTextW(Child, Text.data(), Length + 1)));
  const LONG Style = GetWindowLongW(Child, GWL_STYLE);
  if (lstrcmpiW(Class, L"Button") == 0) Watch->Seen.Buttons.push_back(Narrow(Text));
  else if (lstrcmpiW(Class, L"Static") == 0 && (Style & SS_TYPEMASK) == SS_ICON) Watch->Seen.StopIcon = true;
  else if (lstrcmpiW(Class, L"Static") == 0 && !Text.empty()) Watch->Seen.Text = Narrow(Text);
  return TRUE;
}

BOOL CALLBACK FindBox(HWND Window, LPARAM Found) {
  wchar_t Class[16] = {};
  GetClassNameW(Window, Class, 16);
  if (lstrcmpW(Class, L"#32770") != 0 || !IsWindowVisible(Window)) return TRUE;
  *reinterpret_cast<HWND*>(Found) = Window;
  return FALSE;
}

void CALLBACK LookForBox(HWND, UINT, UINT_PTR Timer, DWORD) {
  HWND Box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&Box));
  if (Box == nullptr) return;
  KillTimer(nullptr, Timer);
  Watch->Seen.Seen = true;
  Watch->Seen.OwnerDisabled = !IsWindowEnabled(Watch->Owner);
  wchar_t Caption[256] = {};
  GetWindowTextW(Box, Caption, 256);
  Watch->Seen.Caption = Narrow(Caption);
  EnumChildWindows(Box, ReadChild, 0);
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
}

}  // namespace

TBoxSeen CloseMessageBoxOf(const TForm& Owner, const std::function<void()>& Trigger) {
  TBoxWatch Here{HwndOf(Owner), {}};
  Watch = &Here;
  const UINT_PTR Timer = SetTimer(nullptr, 0, 50, LookForBox);
  Trigger();
  KillTimer(nullptr, Timer);
  Watch = nullptr;
  return Here.Seen;
}

void ClickButton(TButton& Button) { SendMessageW(HwndOf(Button), BM_CLICK, 0, 0); }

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
  static constexpr WPARAM Keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_DELETE, VK_INSERT};
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE Was[2] = {State[VK_SHIFT], State[VK_CONTROL]};
  State[VK_SHIFT] = Shift ? 0x80 : 0;
  State[VK_CONTROL] = Control ? 0x80 : 0;
  SetKeyboardState(State);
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
  const LPARAM At = MAKELPARAM(X, R.bottom / 2);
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
  SendMessageW(Window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((From + To) / 2, R.bottom / 2));
  SendMessageW(Window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(To, R.bottom / 2));
  SendMessageW(Window, WM_LBUTTONUP, 0, MAKELPARAM(To, R.bottom / 2));
}

std::pair<size_t, size_t> SelectionOf(const TEdit& Edit) {
  DWORD From = 0, To = 0;
  SendMessageW(HwndOf(Edit), EM_GETSEL, reinterpret_cast<WPARAM>(&From), reinterpret_cast<LPARAM>(&To));
  return {From, To};
}

void SetSelection(TEdit& Edit, int Start, int End) { SendMessageW(HwndOf(Edit), EM_SETSEL, Start, End); }

size_t TextLengthOf(const TEdit& Edit) { return static_cast<size_t>(GetWindowTextLengthW(HwndOf(Edit))); }

std::u16string TextUnitsOf(const TEdit& Edit, size_t Room) {
  std::u16string Units(Room + 1, u'\0');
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

}  // namespace forms::testing
