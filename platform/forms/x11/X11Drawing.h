// What speaks X11 for a window's drawing, past FLTK 1.3 (one of the X11 files,
// with X11.cpp and X11Clipboard.cpp). Works around: FLTK 1.3 goes on drawing
// into a double buffer the server freed (it frees one it has no memory for at
// a new size) and into a window larger than X can draw, and the window stays
// blank from then on.
#pragma once

class Fl_Window;

namespace forms {

// The largest width or height X draws a window at.
constexpr int LargestWindowSide = 32767;

// After a shown double-buffered window changed its size: a back buffer the
// server no longer has is given up, so that FLTK makes a new one when it next
// draws.
void RenewBackBuffer(Fl_Window& Window);
// Asks the server to size a shown window as FLTK already has it.
void ResizeOnScreen(Fl_Window& Window);

}  // namespace forms
