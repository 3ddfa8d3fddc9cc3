// TEdit: a single-line EDIT that scrolls sideways and holds the longest list the
// system's control can (2^31 - 2 UTF-16 units); what it cannot hold it refuses
// with EOutOfMemory and keeps the text it had.
#include <string>

#include "platform/forms/ListText.h"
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
  HWND Window = forms::HwndOf(*this);
  const int Length = GetWindowTextLengthW(Window);
  if (Length <= 0) return {};
  std::wstring Wide(static_cast<size_t>(Length) + 1, L'\0');
  const int Got = GetWindowTextW(Window, Wide.data(), Length + 1);
  Wide.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
  return forms::Narrow(Wide);
}

void TEdit::SetText(std::string Value) {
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
  // The system's box takes the list's whole text.
  SetText(List->Text(0, List->Length()));
}
