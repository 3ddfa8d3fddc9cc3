// What speaks X11 directly, past FLTK: each part works around a fault or a gap
// of FLTK 1.3 and can go when the toolkit no longer has it. The X11*.cpp files
// (X11Clipboard.h for the selections, X11Drawing.h for the window's drawing)
// are the only files of the library that include X11 headers, FL/x.H or FLTK's
// private symbols.
#pragma once

class Fl_Window;

namespace forms {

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

// FLTK 1.3 neither answers the window manager's ping (_NET_WM_PING, by which a
// desktop tells a program that stopped answering from a busy one) nor takes part
// in startup notification (_NET_STARTUP_ID, the "remove" message that stops the
// launcher's busy pointer). Call once a window is shown: adds the ping to its
// WM_PROTOCOLS and answers it from then on; the first window shown takes
// DESKTOP_STARTUP_ID from the environment and announces that the start is over.
// (FLTK 1.3.8 sets _NET_WM_PID and WM_CLIENT_MACHINE itself.)
void FollowDesktopConventions(Fl_Window& Window);

// FLTK 1.3 lets the clipboard go with the program. When a window of the program
// owns the clipboard and a clipboard manager runs (the CLIPBOARD_MANAGER
// selection), asks it to take the clipboard over (SAVE_TARGETS) and handles
// events, the manager's requests for the contents among them, until it answers,
// a second at most. Call as the program ends.
void HandClipboardToManager();

// FLTK 1.3 takes the screen's density from the size the X server gives for the
// screen, which often still says 96; desktops set their scale as the Xft.dpi
// resource (GNOME, KDE, Xfce, xrdb). That density in whole pixels per inch,
// rounded; 0 when the resource manager has none.
int DesktopDensity();

// FLTK 1.3 writes a line on the standard error for every X error, and another
// program can provoke them at will (a request that names a window that is
// gone): on a pipe that nobody reads, the window would stop. Opens the display
// and reports X errors through a handler of this program's own instead, a few
// lines in all, never waiting on the standard error. Call before a window shows.
void ReportXErrorsBriefly();

// FLTK 1.3 reads its options (arrow focus, visible focus, text drag and drop ...)
// from preference files the first time one is read or even set, and writes the
// files back, creating ~/.fltk and, as root, /etc/fltk. Marks the options as read
// so that FLTK opens no preference file and only the values the program sets hold.
// Call before anything asks FLTK for an option.
void KeepOptionsFromPreferenceFiles();

}  // namespace forms
