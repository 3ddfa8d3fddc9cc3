// What speaks X11 directly, past FLTK: each part works around a fault or a gap
// of FLTK 1.3 and can go when the toolkit no longer has it. X11.cpp and
// X11Clipboard.cpp are the only files of the library that include X11 headers,
// FL/x.H or FLTK's private symbols.
#pragma once

#include <functional>

class Fl_Window;

namespace forms {

// FLTK 1.3's reader of the incremental (INCR) transfer, which other programs use
// for large clipboard texts, writes through a null buffer when the sender
// announces the size, and the program crashes. Installs, once, a reader that
// takes such a paste before FLTK sees it and gives it to its widget as FLTK would.
void ReadLargePastes();

// FLTK 1.3 sizes a window by its client area and says nothing of the frame a
// window manager puts around it, nor when that frame is there. The four widths
// (left, right, top, bottom) of the frame of a shown window, once it has one.
bool FrameExtents(Fl_Window& Window, long Extents[4]);

// Whether the desktop's accessibility bus is named on the screen (the
// property its launcher sets), one cheap sign that a screen reader may listen.
bool AccessibilityBusNamed();

// Whether a window manager runs on the display (one that will frame the window),
// which FLTK 1.3 cannot tell.
bool WindowManagerRuns();

// FLTK 1.3's Fl::clipboard_contains() waits for the clipboard's owner inside
// XNextEvent and throws away up to twenty other events meanwhile: a slow owner
// freezes the window and input is lost. This asks the owner which forms it
// offers and returns at once; Answer is called from the event loop with whether
// one of them is text (at once, with false, when nobody owns the clipboard).
// A newer question replaces an older one; an empty Answer forgets it
// (X11Clipboard.cpp).
void AskClipboardHasText(std::function<void(bool HasText)> Answer);

}  // namespace forms
