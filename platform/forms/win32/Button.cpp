// TButton: a push BUTTON; its press (mouse, Space, Enter) reaches Click through
// the form's WM_COMMAND.
#include "platform/forms/win32/Win32.h"

TButton::TButton(TComponent* Owner) : TControl(Owner) {
  Handle_ = forms::MakeChild(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, this);
  ApplyFont();
}

bool TButton::TakeFocus() {
  HWND Window = forms::HwndOf(*this);
  if (!IsWindowVisible(Window) || !IsWindowEnabled(Window)) return false;
  SetFocus(Window);
  return GetFocus() == Window;
}
