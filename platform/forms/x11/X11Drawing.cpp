// What speaks X11 for a window's drawing: its double buffer renewed when the
// server freed it, and its size kept within what X draws (see X11Drawing.h).
#include "platform/forms/x11/X11Drawing.h"

// FLTK's record of a shown window (Fl_X) is declared for its internals only.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/extensions/Xdbe.h>

namespace forms {

namespace {

// Whether FLTK double-buffers through the double-buffer extension (as it does
// when the screen's visual has it), else through a pixmap.
bool UsesDoubleBufferExtension() {
  static const bool Uses = [] {
    int Event = 0, Error = 0;
    if (XdbeQueryExtension(fl_display, &Event, &Error) == 0) return false;
    Drawable Root = RootWindow(fl_display, fl_screen);
    int Screens = 1;
    XdbeScreenVisualInfo* Info = XdbeGetVisualInfo(fl_display, &Root, &Screens);
    if (Info == nullptr) return false;
    bool Found = false;
    for (int I = 0; I < Info->count; ++I) Found = Found || Info->visinfo[I].visual == fl_visual->visualid;
    XdbeFreeVisualInfo(Info);
    return Found;
  }();
  return Uses;
}

}  // namespace

void RenewBackBuffer(Fl_Window& Window) {
  Fl_X* X = Fl_X::i(&Window);
  if (X == nullptr || X->other_xid == 0) return;
  if (UsesDoubleBufferExtension()) {
    // The server resizes the buffer with the window, or frees it.
    XdbeBackBufferAttributes* A = XdbeGetBackBufferAttributes(fl_display, X->other_xid);
    const bool Kept = A != nullptr && A->window == X->xid;
    if (A != nullptr) XFree(A);
    if (Kept) return;
  } else {
    XFreePixmap(fl_display, X->other_xid);  // the pixmap has the old size
  }
  X->other_xid = 0;
  X->backbuffer_bad = 1;
  Window.redraw();
}

void ResizeOnScreen(Fl_Window& Window) {
  if (Window.shown())
    XResizeWindow(fl_display, fl_xid(&Window), static_cast<unsigned>(Window.w()), static_cast<unsigned>(Window.h()));
}

}  // namespace forms
