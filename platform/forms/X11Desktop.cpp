// The desktop's conventions for the program's windows that FLTK 1.3 leaves out:
// the window manager's ping and the startup notice (see X11.h).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/forms/X11.h"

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

}  // namespace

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
