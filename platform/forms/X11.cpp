// What speaks X11 directly, past FLTK (see X11.h for the fault each part works around).
#include "platform/forms/X11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/forms/Internal.h"

namespace {
// FLTK's flag that its options were read from the preference files, a private
// member: reached through an explicit instantiation, where access is not checked.
unsigned char* OptionsReadFlag();
template <unsigned char* Flag>
struct TOptionsReadFlag {
  // Defined inside the template, this friend becomes the namespace's OptionsReadFlag once the
  // template is instantiated, returning the address passed as Flag.
  friend unsigned char* OptionsReadFlag() { return Flag; }
};
template struct TOptionsReadFlag<&Fl::options_read_>;
}  // namespace

namespace forms {

// Gives the dots per inch from the display's resource string, or 0 when the entry is missing,
// unreadable or out of range. Opens the display itself, so it may run before any window exists.
int DesktopDensity() {
  fl_open_display();
  const char* Resources = XResourceManagerString(fl_display);
  if (Resources == nullptr) return 0;
  XrmInitialize();
  const XrmDatabase Database = XrmGetStringDatabase(Resources);
  char* Type = nullptr;
  XrmValue Value{};
  double Dpi = 0;
  // Value.addr points into the database, so the text must be parsed before the database is
  // destroyed.
  if (XrmGetResource(Database, "Xft.dpi", "Xft.Dpi", &Type, &Value) == True && Value.addr != nullptr) {
    const char* Text = Value.addr;
    // Desktops write a whole number or a decimal one ("96", "122.88"), never
    // in the regional format.
    if (std::from_chars(Text, Text + std::strlen(Text), Dpi).ec != std::errc()) Dpi = 0;
  }
  if (Database != nullptr) XrmDestroyDatabase(Database);
  // The range is tested before rounding, which keeps the cast within int and turns a NaN into 0;
  // "122.88" gives 123.
  return Dpi >= 1 && Dpi <= 100000 ? static_cast<int>(std::lround(Dpi)) : 0;
}

// Fl::option reads the files only while this flag is zero, so the call must come before the first
// use of an option.
void KeepOptionsFromPreferenceFiles() { *OptionsReadFlag() = 1; }

// Extents is written only when the result is true.
bool FrameExtents(Fl_Window& Window, long Extents[4]) {
  static const Atom Property = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // The length 4 counts 32-bit units, yet Xlib hands each item back as a long, hence the cast
  // below. Requiring Count == 4 keeps the loop inside the data.
  const bool Got = XGetWindowProperty(fl_display, fl_xid(&Window), Property, 0, 4, False, XA_CARDINAL, &Type,
                                      &Format, &Count, &After, &Data) == Success &&
                   Type == XA_CARDINAL && Format == 32 && Count == 4;
  if (Got)
    for (int I = 0; I < 4; ++I) Extents[I] = reinterpret_cast<long*>(Data)[I];
  if (Data != nullptr) XFree(Data);
  return Got;
}

bool AccessibilityBusNamed() {
  if (fl_display == nullptr) return false;
  // With True the atom is looked up but not created: None means no client has ever named it on
  // this server.
  const Atom Property = XInternAtom(fl_display, "AT_SPI_BUS", True);
  if (Property == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // A length of zero fetches no value, only the type, which is None when the root window lacks the
  // property.
  const bool Named = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), Property, 0, 0, False,
                                        AnyPropertyType, &Type, &Format, &Count, &After, &Data) == Success &&
                     Type != None;
  if (Data != nullptr) XFree(Data);
  return Named;
}

bool WindowManagerRuns() {
  const Atom Check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (Check == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // A missing property or one of another type still returns Success, but with no items, so Count
  // decides.
  const bool Runs = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), Check, 0, 1, False,
                                       XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
                    Count == 1;
  if (Data != nullptr) XFree(Data);
  return Runs;
}

}  // namespace forms
