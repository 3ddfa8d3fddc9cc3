// The desktop's conventions that FLTK 1.3 leaves out: the window manager's ping,
// the startup notice, the clipboard handed to the clipboard manager (see X11.h).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/forms/x11/X11.h"
#include "platform/forms/x11/X11Clipboard.h"
#include "platform/forms/x11/X11ClipboardAtoms.h"

// The window from which FLTK and this program's server own the selections:
// exported by the library, declared only for its own sources.
extern Window fl_message_window;

namespace forms {

namespace {

Atom AtomNamed(const char* Name) { return XInternAtom(fl_display, Name, False); }

::Window Root() { return RootWindow(fl_display, fl_screen); }

// The window manager asks whether the program still answers; the answer goes
// back to the root window, as the window manager's own protocol says.
int AnswerPing(void* Event, void*) {
  const XEvent& E = *static_cast<const XEvent*>(Event);
  static const Atom Protocols = AtomNamed("WM_PROTOCOLS");
  static const Atom Ping = AtomNamed("_NET_WM_PING");
  if (E.type != ClientMessage || E.xclient.message_type != Protocols || E.xclient.format != 32 ||
      static_cast<Atom>(E.xclient.data.l[0]) != Ping)
    return 0;
  XEvent Reply = E;
  Reply.xclient.window = Root();
  XSendEvent(fl_display, Root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &Reply);
  XFlush(fl_display);
  return 1;
}

void AddPingToProtocols(::Window W) {
  const Atom Ping = AtomNamed("_NET_WM_PING");
  Atom* Old = nullptr;
  int Count = 0;
  std::vector<Atom> Protocols;
  if (XGetWMProtocols(fl_display, W, &Old, &Count) != 0 && Old != nullptr) Protocols.assign(Old, Old + Count);
  if (Old != nullptr) XFree(Old);
  if (std::find(Protocols.begin(), Protocols.end(), Ping) != Protocols.end()) return;
  Protocols.push_back(Ping);
  XSetWMProtocols(fl_display, W, Protocols.data(), static_cast<int>(Protocols.size()));
}

// A startup-notification message: sent to the root window in pieces of twenty
// bytes, the first of type _NET_STARTUP_INFO_BEGIN, the text closed by a zero.
void BroadcastStartupMessage(::Window From, const std::string& Text) {
  static const Atom Begin = AtomNamed("_NET_STARTUP_INFO_BEGIN");
  static const Atom More = AtomNamed("_NET_STARTUP_INFO");
  const size_t Size = Text.size() + 1;
  for (size_t At = 0; At < Size; At += 20) {
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = From;
    E.xclient.message_type = At == 0 ? Begin : More;
    E.xclient.format = 8;
    std::memcpy(E.xclient.data.b, Text.c_str() + At, std::min<size_t>(20, Size - At));
    XSendEvent(fl_display, Root(), False, PropertyChangeMask, &E);
  }
}

// A value of a startup message: quoted, with quotes and backslashes escaped.
std::string Quoted(const std::string& Value) {
  std::string Out = "\"";
  for (const char C : Value) {
    if (C == '"' || C == '\\') Out += '\\';
    Out += C;
  }
  return Out + '"';
}

// Whether an event is the clipboard manager's answer to the request that it
// take the clipboard over (from Requestor).
bool SaveAnswered(const XEvent& E, ::Window Requestor) {
  static const Atom Manager = AtomNamed("CLIPBOARD_MANAGER");
  static const Atom SaveTargets = AtomNamed("SAVE_TARGETS");
  return E.type == SelectionNotify && E.xselection.requestor == Requestor && E.xselection.selection == Manager &&
         E.xselection.target == SaveTargets;  // saved or refused: either way the manager is done
}

}  // namespace

void HandClipboardToManager() {
  if (fl_display == nullptr) return;
  const Atom Manager = AtomNamed("CLIPBOARD_MANAGER");
  if (XGetSelectionOwner(fl_display, Manager) == None) return;  // none runs
  if (!ClipboardOwnedHere()) return;  // served from fl_message_window (X11ClipboardServe.cpp)
  const ::Window Requestor = fl_message_window;
  // No list of targets on the property: the manager asks for the targets itself.
  const Atom Property = AtomNamed("SAVE_TARGETS");
  XDeleteProperty(fl_display, Requestor, Property);
  XConvertSelection(fl_display, Manager, AtomNamed("SAVE_TARGETS"), Property, Requestor, fl_event_time);
  XFlush(fl_display);
  // The manager asks this program for the clipboard's targets and contents
  // before it answers: those requests are served meanwhile, the rest of the
  // events (the windows are gone) dropped. The second is counted between
  // events, so that a flood of requests ends it no later.
  const auto Deadline = TClock::now() + std::chrono::seconds(1);
  for (;;) {
    while (XPending(fl_display) > 0) {
      if (TClock::now() >= Deadline) return;
      XEvent E;
      XNextEvent(fl_display, &E);
      if (SaveAnswered(E, Requestor)) return;
      ServeSelectionEvent(E);
    }
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    if (Left <= 0) return;
    pollfd P{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&P, 1, static_cast<int>(Left) + 1);
  }
}

void FollowDesktopConventions(Fl_Window& Window) {
  const ::Window W = fl_xid(&Window);
  if (W == 0) return;
  static const bool Answering = (Fl::add_system_handler(AnswerPing, nullptr), true);
  (void)Answering;
  AddPingToProtocols(W);

  // The launcher's start-up notice belongs to the first window shown, and to no
  // program this one might start.
  static bool StartupSeen = false;
  if (!StartupSeen) {
    StartupSeen = true;
    const char* Value = std::getenv("DESKTOP_STARTUP_ID");
    const std::string Id = Value != nullptr ? Value : "";
    unsetenv("DESKTOP_STARTUP_ID");
    if (!Id.empty()) {
      XChangeProperty(fl_display, W, AtomNamed("_NET_STARTUP_ID"), AtomNamed("UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Id.data()), static_cast<int>(Id.size()));
      BroadcastStartupMessage(W, "remove: ID=" + Quoted(Id));
    }
  }
  XFlush(fl_display);
}

}  // namespace forms
