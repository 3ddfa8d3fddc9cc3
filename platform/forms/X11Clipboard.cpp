// Whether the clipboard holds text, asked of its owner without waiting (see X11.h).
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <string_view>
#include <utility>

#include "platform/forms/X11.h"

namespace forms {

namespace {

struct TQuestion {
  ::Window Requestor = 0;  // a window of its own, so that no answer meant for FLTK is taken
  Atom Property = None;
  std::function<void(bool)> Answer;
};

TQuestion& Question() {
  static TQuestion Q;
  return Q;
}

bool OffersText(::Window Requestor, Atom Property) {
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Got = XGetWindowProperty(fl_display, Requestor, Property, 0, 4096, True, AnyPropertyType, &Type,
                                      &Format, &Count, &After, &Data) == Success;
  bool Text = false;
  if (Got && Format == 32 && Data != nullptr) {
    // Xlib hands 32-bit items over as longs.
    const auto* Targets = reinterpret_cast<const Atom*>(Data);
    for (unsigned long I = 0; I < Count && !Text; ++I) {
      if (Targets[I] == XA_STRING) {
        Text = true;
        continue;
      }
      char* Name = XGetAtomName(fl_display, Targets[I]);
      if (Name == nullptr) continue;
      const std::string_view N(Name);
      Text = N == "UTF8_STRING" || N == "TEXT" || N == "COMPOUND_TEXT" || N.starts_with("text/plain");
      XFree(Name);
    }
  }
  if (Data != nullptr) XFree(Data);
  return Text;
}

int HearAnswer(void* Event, void*) {
  const XEvent& E = *static_cast<const XEvent*>(Event);
  TQuestion& Q = Question();
  if (E.type != SelectionNotify || Q.Requestor == 0 || E.xselection.requestor != Q.Requestor) return 0;
  const bool Text = E.xselection.property != None && OffersText(Q.Requestor, E.xselection.property);
  if (auto Answer = std::exchange(Q.Answer, nullptr)) Answer(Text);
  return 1;
}

}  // namespace

void AskClipboardHasText(std::function<void(bool HasText)> Answer) {
  TQuestion& Q = Question();
  Q.Answer = std::move(Answer);
  if (!Q.Answer) return;
  fl_open_display();
  static const Atom Clipboard = XInternAtom(fl_display, "CLIPBOARD", False);
  static const Atom Targets = XInternAtom(fl_display, "TARGETS", False);
  if (Q.Requestor == 0) {
    Q.Requestor = XCreateSimpleWindow(fl_display, RootWindow(fl_display, fl_screen), 0, 0, 1, 1, 0, 0, 0);
    Q.Property = XInternAtom(fl_display, "NIZ_CLIPBOARD_TARGETS", False);
    Fl::add_system_handler(HearAnswer, nullptr);
  }
  if (XGetSelectionOwner(fl_display, Clipboard) == None) {
    std::exchange(Q.Answer, nullptr)(false);
    return;
  }
  XDeleteProperty(fl_display, Q.Requestor, Q.Property);
  XConvertSelection(fl_display, Clipboard, Targets, Q.Property, Q.Requestor, fl_event_time);
  XFlush(fl_display);
}

}  // namespace forms
