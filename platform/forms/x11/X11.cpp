// What speaks X11 directly, past FLTK (see X11.h for the fault each part works around).
#include "platform/forms/x11/X11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/fltk/Diagnostics.h"
#include "platform/forms/fltk/Internal.h"

namespace {
// FLTK's flag that its options were read from the preference files, a private
// member: reached through an explicit instantiation, where access is not checked.
unsigned char* OptionsReadFlag();
template <unsigned char* Flag>
struct TOptionsReadFlag {
  friend unsigned char* OptionsReadFlag() { return Flag; }
};
template struct TOptionsReadFlag<&Fl::options_read_>;
}  // namespace

namespace forms {

int DesktopDensity() {
  fl_open_display();
  const char* Resources = XResourceManagerString(fl_display);
  if (Resources == nullptr) return 0;
  XrmInitialize();
  const XrmDatabase Database = XrmGetStringDatabase(Resources);
  char* Type = nullptr;
  XrmValue Value{};
  double Dpi = 0;
  if (XrmGetResource(Database, "Xft.dpi", "Xft.Dpi", &Type, &Value) == True && Value.addr != nullptr) {
    const char* Text = Value.addr;
    // Desktops write a whole number or a decimal one ("96", "122.88"), never
    // in the regional format.
    if (std::from_chars(Text, Text + std::strlen(Text), Dpi).ec != std::errc()) Dpi = 0;
  }
  if (Database != nullptr) XrmDestroyDatabase(Database);
  return Dpi >= 1 && Dpi <= 100000 ? static_cast<int>(std::lround(Dpi)) : 0;
}

void KeepOptionsFromPreferenceFiles() { *OptionsReadFlag() = 1; }

namespace {

// The first few X errors, each on a line of its own, then one line that says
// the rest go untold.
int OnXError(Display* D, XErrorEvent* E) {
  constexpr int Told = 3;
  static std::atomic<int> Seen = 0;  // the accessibility bridge's own display may report from its thread
  if (Seen > Told) return 0;
  if (++Seen > Told) {
    Diagnose("further X errors are not reported");
    return 0;
  }
  char Text[160] = "";
  XGetErrorText(D, E->error_code, Text, sizeof Text);
  char Numbers[64];
  char* At = Numbers;
  char* End = Numbers + sizeof Numbers;
  At = std::to_chars(At, End, static_cast<unsigned>(E->request_code)).ptr;
  for (const char C : std::string_view(", resource 0x")) *At++ = C;
  At = std::to_chars(At, End, E->resourceid, 16).ptr;
  std::string Line = "X error: ";
  Line.append(Text).append(" (request ").append(Numbers, At).append(")");
  Diagnose(Line);
  return 0;
}

}  // namespace

void ReportXErrorsBriefly() {
  static const bool Installed = (fl_open_display(), XSetErrorHandler(OnXError), true);
  (void)Installed;
}

namespace {

// A window's property as the server gives it: its type, format and items (no
// type and no items when the window has none of the type asked for).
struct TProperty {
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0;
  std::unique_ptr<unsigned char, int (*)(void*)> Data{nullptr, XFree};
};

TProperty ReadProperty(::Window W, Atom Name, long Length, Atom Type) {
  TProperty P;
  unsigned long After = 0;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(fl_display, W, Name, 0, Length, False, Type, &P.Type, &P.Format, &P.Count, &After,
                         &Data) != Success)
    return TProperty{};
  P.Data.reset(Data);
  return P;
}

::Window Root() { return RootWindow(fl_display, fl_screen); }

}  // namespace

bool FrameExtents(Fl_Window& Window, long Extents[4]) {
  static const Atom Property = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  const TProperty P = ReadProperty(fl_xid(&Window), Property, 4, XA_CARDINAL);
  const bool Got = P.Type == XA_CARDINAL && P.Format == 32 && P.Count == 4;
  if (Got)
    for (int I = 0; I < 4; ++I) Extents[I] = reinterpret_cast<const long*>(P.Data.get())[I];
  return Got;
}

bool AccessibilityBusNamed() {
  if (fl_display == nullptr) return false;
  const Atom Property = XInternAtom(fl_display, "AT_SPI_BUS", True);
  return Property != None && ReadProperty(Root(), Property, 0, AnyPropertyType).Type != None;
}

bool WindowManagerRuns() {
  const Atom Check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
  return Check != None && ReadProperty(Root(), Check, 1, XA_WINDOW).Count == 1;
}

}  // namespace forms
