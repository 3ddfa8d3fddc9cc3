// Apart from the rest: the window system's header defines names (Button1, None)
// that clash with the program's, so this file includes nothing of it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace model {

// Declared in RealWindow.h.
bool Viewable(void* WindowHandle);
void SyncWithDisplay();

void SyncWithDisplay() {
  XSync(fl_display, False);
  Fl::check();
}

bool Viewable(void* WindowHandle) {
  auto* W = static_cast<Fl_Window*>(WindowHandle);
  if (W == nullptr || !W->shown()) return false;
  XSync(fl_display, False);
  XWindowAttributes A;
  return XGetWindowAttributes(fl_display, fl_xid(W), &A) != 0 && A.map_state == IsViewable;
}

}  // namespace model
