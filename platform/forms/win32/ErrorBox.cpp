// The error box: the system's message box with the stop icon and OK, captioned
// with the application's title and modal to the main form. The system lays it
// out and scales it, and copies its text on Ctrl+C.
#include <string>

#include "platform/forms/win32/Win32.h"

void forms::ShowErrorBox(std::string Caption, std::string_view Text, std::string_view Ending, int /*Ppi*/) {
  std::wstring Message = Wide(Text);
  Message += Wide(Ending);
  HWND Owner = nullptr;
  if (TForm* Main = Application->MainForm(); Main != nullptr && Main->Visible()) Owner = HwndOf(*Main);
  MessageBoxW(Owner, Message.c_str(), Wide(Caption).c_str(),
              MB_OK | MB_ICONERROR | (Owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
}
