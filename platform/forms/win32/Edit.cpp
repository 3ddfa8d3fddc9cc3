// TEdit: a single-line EDIT that scrolls sideways and holds the longest text the
// system's control can (2^31 - 2 UTF-16 units); what it cannot hold it refuses
// with EOutOfMemory and keeps the text it had. Once it shows a list, the list
// box of the program's own (ListBox.cpp) stands in its place.
#include <string>

#include "platform/forms/list/ListText.h"
#include "platform/forms/Utf8.h"
#include "platform/forms/win32/Win32.h"

TEdit::TEdit(TComponent* Owner) : TControl(Owner) {
  HWND Window = forms::MakeChild(L"EDIT", ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE, this);
  Handle_ = Window;
  // No cap below the system's own (0 asks for the largest).
  SendMessageW(Window, EM_SETLIMITTEXT, 0, 0);
  Color_ = clWindow;
  forms::TakeOverEditing(*this);
  ApplyFont();
}

std::string TEdit::Text() const {
  if (ListBox_) {
    try {
      return forms::ListBoxText(forms::HwndOf(*this))->Table().Text();
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
  }
  HWND Window = forms::HwndOf(*this);
  const int Length = GetWindowTextLengthW(Window);
  if (Length <= 0) return {};
  std::wstring Wide(static_cast<size_t>(Length) + 1, L'\0');
  const int Got = GetWindowTextW(Window, Wide.data(), Length + 1);
  Wide.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
  return forms::Narrow(Wide);
}

void TEdit::SetText(std::string Value) {
  if (ListBox_) return forms::SetListBoxText(forms::HwndOf(*this), Value);
  // Past the control's length the text is refused before it is converted (it
  // has no more UTF-16 units than bytes, so only a longer one is counted).
  if (Value.size() > forms::MaxEditUnits && forms::Utf16Length(Value) > forms::MaxEditUnits) throw EOutOfMemory();
  std::wstring Wide;
  try {
    Wide = forms::Wide(Value);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  std::string().swap(Value);  // the UTF-8 copy is not needed while the box takes its own
  HWND Window = forms::HwndOf(*this);
  if (!SetWindowTextW(Window, Wide.c_str())) throw EOutOfMemory();
  forms::ForgetHistory(*this);
  SendMessageW(Window, EM_SETSEL, 0, 0);
}

bool TEdit::TakeFocus() {
  HWND Window = forms::HwndOf(*this);
  if (!IsWindowVisible(Window) || !IsWindowEnabled(Window)) return false;
  SetFocus(Window);
  return GetFocus() == Window;
}

void TEdit::ApplyFont() { TControl::ApplyFont(); }

void TEdit::SetList(std::shared_ptr<const forms::TListText> List) {
  if (!ListBox_) BecomeListBox();
  forms::SetListBoxView(forms::HwndOf(*this), std::move(List));
}

void TEdit::BecomeListBox() {
  HWND Old = forms::HwndOf(*this);
  HWND Parent = GetParent(Old);
  RECT Bounds{};
  GetWindowRect(Old, &Bounds);
  MapWindowPoints(HWND_DESKTOP, Parent, reinterpret_cast<POINT*>(&Bounds), 2);
  HWND Box = forms::MakeListBox(*this, Parent, Bounds);
  SendMessageW(Box, WM_SETFONT, SendMessageW(Old, WM_GETFONT, 0, 0), FALSE);
  // In the EDIT's place among its siblings, as seen and as enabled.
  SetWindowPos(Box, Old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!IsWindowVisible(Old)) ShowWindow(Box, SW_HIDE);
  EnableWindow(Box, IsWindowEnabled(Old));
  const bool Focused = GetFocus() == Old;
  forms::MoveAccessibleName(Old, Box);
  Handle_ = Box;
  ListBox_ = true;
  DestroyWindow(Old);
  if (Focused) SetFocus(Box);
}
