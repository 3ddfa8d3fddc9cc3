// The application on Windows: the program's title, its density awareness, the
// system's common controls and COM for the accessibility names, and the message
// loop with the dialog keys.

#include <string>

#include "platform/forms/win32/Win32.h"
#include <objbase.h>
#include "platform/rtl/MemoryManager.h"

namespace {
TApplication TheApplication;
}  // namespace

TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::SetWindowClass(std::string Value) { WindowClass_ = std::move(Value); }

void TApplication::Initialize() {
  // Each monitor's own density, also where the manifest did not say so.
  forms::BecomeDensityAware();
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  KeepFreedStorage();
  // The regional settings are read once, at start-up, as the platform does.
  DecimalSeparator();
  const std::string Path = System::ExecutablePath();
  if (Title_.empty() && !Path.empty()) Title_ = TitleFromExecutable(Path);
}

void TApplication::Run() {
  if (MainForm_ == nullptr) return;
  MainForm_->Show();
  MSG Message;
  while (MainForm_->Visible() && GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (forms::DialogKey(Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
}

void TApplication::ProcessMessages() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(Message.wParam));
      return;
    }
    if (forms::DialogKey(Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
}
