// The screen's density as the system gives it: per monitor on Windows 10 and
// later, whose calls are looked up at run time so that the program still starts
// (at the system's one density) on a Windows without them.
#include "platform/forms/win32/Win32.h"

namespace forms {

namespace {

template <class F>
F User32Function(const char* Name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name)));
}

int Sane(UINT Ppi) { return Ppi >= 24 && Ppi <= 2400 ? static_cast<int>(Ppi) : 96; }

}  // namespace

void BecomeDensityAware() {
  using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  using TSetAware = BOOL(WINAPI*)();
  // Where the manifest said so already, the system refuses: it is set.
  if (const auto SetContext = User32Function<TSetContext>("SetProcessDpiAwarenessContext"))
    SetContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  else if (const auto SetAware = User32Function<TSetAware>("SetProcessDPIAware"))
    SetAware();
}

int ScreenDensity() {
  using TSystemDpi = UINT(WINAPI*)();
  if (const auto SystemDpi = User32Function<TSystemDpi>("GetDpiForSystem")) return Sane(SystemDpi());
  HDC Screen = GetDC(nullptr);
  const int Ppi = GetDeviceCaps(Screen, LOGPIXELSX);
  ReleaseDC(nullptr, Screen);
  return Sane(static_cast<UINT>(Ppi));
}

int WindowDensity(HWND Window) {
  using TWindowDpi = UINT(WINAPI*)(HWND);
  if (const auto WindowDpi = User32Function<TWindowDpi>("GetDpiForWindow")) return Sane(WindowDpi(Window));
  return ScreenDensity();
}

}  // namespace forms
