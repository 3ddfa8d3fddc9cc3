// Asks a top-level window to close the way a window manager's close button
// does: a WM_DELETE_WINDOW client message. Plain Xvfb runs no window manager.
//   xclose <window id>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xclose <window id>\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (D == nullptr) {
    std::fprintf(stderr, "xclose: cannot open display\n");
    return 1;
  }
  const Window W = std::strtoul(argv[1], nullptr, 0);
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = static_cast<long>(XInternAtom(D, "WM_DELETE_WINDOW", False));
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(D, W, False, NoEventMask, &E);
  XSync(D, False);
  XCloseDisplay(D);
  return 0;
}
