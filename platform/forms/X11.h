// What speaks X11 directly, past FLTK: each part works around a fault or a gap
// of FLTK 1.3 and can go when the toolkit no longer has it. With the other
// X11 files (X11Clipboard.cpp for the selections), the only ones of the library
// that include X11 headers, FL/x.H or FLTK's private symbols.
#pragma once

class Fl_Window;

namespace forms {

// FLTK 1.3 sizes a window by its client area and says nothing of the frame a
// window manager puts around it, nor when that frame is there. The four widths
// (left, right, top, bottom) of the frame of a shown window, once it has one.
bool FrameExtents(Fl_Window& Window, long Extents[4]);

// Whether a window manager runs on the display (one that will frame the window),
// which FLTK 1.3 cannot tell.
bool WindowManagerRuns();

}  // namespace forms
