// Apart from the rest: the window system's header defines names (Button1, None)
// that clash with the program's, so this file includes nothing of it.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace model {

// Declared in RealWindow.h.
bool Viewable(void* WindowHandle);
void SyncWithDisplay();
unsigned long ClipboardOwner();
bool AwaitClipboardOwnerOtherThan(unsigned long Owner, double Seconds);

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

unsigned long ClipboardOwner() {
  return XGetSelectionOwner(fl_display, XInternAtom(fl_display, "CLIPBOARD", False));
}

// xclip returns before its background child has taken the clipboard; a paste
// asked for before that would still get the old owner's text.
bool AwaitClipboardOwnerOtherThan(unsigned long Owner, double Seconds) {
  for (double Waited = 0; Waited < Seconds; Waited += 0.01) {
    const unsigned long Now = ClipboardOwner();
    if (Now != None && Now != Owner) {
      SyncWithDisplay();
      return true;
    }
    Fl::wait(0.01);
  }
  return false;
}

}  // namespace model
