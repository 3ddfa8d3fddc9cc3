// What speaks X11 directly, past FLTK (see X11.h for the fault each part works around).
#include "platform/forms/X11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include "platform/forms/Internal.h"

namespace forms {

bool FrameExtents(Fl_Window& Window, long Extents[4]) {
  static const Atom Property = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Got = XGetWindowProperty(fl_display, fl_xid(&Window), Property, 0, 4, False, XA_CARDINAL, &Type,
                                      &Format, &Count, &After, &Data) == Success &&
                   Type == XA_CARDINAL && Format == 32 && Count == 4;
  if (Got)
    for (int I = 0; I < 4; ++I) Extents[I] = reinterpret_cast<long*>(Data)[I];
  if (Data != nullptr) XFree(Data);
  return Got;
}

bool WindowManagerRuns() {
  const Atom Check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (Check == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Runs = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), Check, 0, 1, False,
                                       XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
                    Count == 1;
  if (Data != nullptr) XFree(Data);
  return Runs;
}

}  // namespace forms
