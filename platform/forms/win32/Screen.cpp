// TScreen: the pointer's shape over all the program's windows.
#include "platform/forms/Screen.h"
#include "platform/forms/win32/Win32.h"

namespace {
TScreen TheScreen;
}  // namespace

TScreen* Screen = &TheScreen;

namespace forms {
// The shape the program's windows show while it is busy (FormProc and the
// edit boxes answer WM_SETCURSOR with it).
bool Busy = false;
}  // namespace forms

void TScreen::SetCursor(TCursor Value) noexcept {
  if (Value == Cursor_) return;
  const bool Busy = Value == crHourGlass;
  // The result the busy shape stood for is drawn first.
  if (!Busy && Application->MainForm() != nullptr)
    RedrawWindow(forms::HwndOf(*Application->MainForm()), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  forms::Busy = Busy;
  Cursor_ = Value;
  // At once: the handler that set it keeps the loop from asking the windows.
  ::SetCursor(LoadCursorW(nullptr, Busy ? IDC_WAIT : IDC_ARROW));
}
