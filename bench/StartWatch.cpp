// Starts a program and watches it from outside, the same way for every program:
// the time from exec to its first top-level window being mapped, the time until
// that window's pixels stop changing (first fully drawn), and its resident
// memory once idle. Prints one JSON object on standard output.
//   niz_bench_start [--settle-ms N] [--timeout-s N] -- program args...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ProcStatus.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point T0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
}

int XErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++XErrors;
  return 0;
}


// A hash of the image's bytes, eight at a time.
uint64_t Hash(const XImage* Image) {
  const size_t Bytes = static_cast<size_t>(Image->bytes_per_line) * Image->height;
  uint64_t H = 1469598103934665603ull;
  size_t I = 0;
  for (; I + 8 <= Bytes; I += 8) {
    uint64_t W;
    std::memcpy(&W, Image->data + I, 8);
    H = (H ^ W) * 1099511628211ull;
  }
  for (; I < Bytes; ++I) H = (H ^ static_cast<unsigned char>(Image->data[I])) * 1099511628211ull;
  return H;
}

std::string Number(double V, int Decimals = 3) {
  char Buffer[64];
  auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, V, std::chars_format::fixed, Decimals);
  return std::string(Buffer, R.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  double SettleMs = 400, TimeoutS = 20;
  int Arg = 1;
  for (; Arg < argc; ++Arg) {
    std::string_view A = argv[Arg];
    if (A == "--") {
      ++Arg;
      break;
    }
    if (Arg + 1 >= argc) break;
    std::string_view V = argv[Arg + 1];
    if (A == "--settle-ms") std::from_chars(V.data(), V.data() + V.size(), SettleMs);
    else if (A == "--timeout-s") std::from_chars(V.data(), V.data() + V.size(), TimeoutS);
    else break;
    ++Arg;
  }
  if (Arg >= argc) {
    std::fputs("usage: niz_bench_start [--settle-ms N] [--timeout-s N] -- program args...\n", stderr);
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (D == nullptr) {
    std::fputs("no display\n", stderr);
    return 1;
  }
  XSetErrorHandler(CountError);
  const Window Root = DefaultRootWindow(D);
  XSelectInput(D, Root, SubstructureNotifyMask);
  XSync(D, False);

  const Clock::time_point T0 = Clock::now();
  const pid_t Pid = fork();
  if (Pid == 0) {
    execv(argv[Arg], argv + Arg);
    std::perror("exec");
    _exit(127);
  }

  auto Fail = [&](const char* Why) {
    std::fprintf(stderr, "niz_bench_start: %s\n", Why);
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    return 1;
  };

  // The first top-level window that is mapped after the start.
  Window Win = 0;
  double MappedMs = 0;
  const int Fd = ConnectionNumber(D);
  while (Win == 0) {
    while (XPending(D) > 0) {
      XEvent E;
      XNextEvent(D, &E);
      if (E.type == MapNotify && E.xmap.event == Root && !E.xmap.override_redirect) {
        Win = E.xmap.window;
        MappedMs = MsSince(T0);
        break;
      }
    }
    if (Win != 0) break;
    if (MsSince(T0) > TimeoutS * 1000) return Fail("no window mapped");
    fd_set Set;
    FD_ZERO(&Set);
    FD_SET(Fd, &Set);
    timeval Tv{0, 1000};
    select(Fd + 1, &Set, nullptr, nullptr, &Tv);
  }

  // Poll the window's pixels until they have not changed for SettleMs.
  uint64_t Last = 0;
  bool Have = false;
  double DrawnMs = 0;
  int Polls = 0;
  for (;;) {
    XWindowAttributes A;
    XErrors = 0;
    if (XGetWindowAttributes(D, Win, &A) && A.map_state == IsViewable) {
      // The image shows the window at some moment after this; a change is
      // dated to the request that first saw it.
      const double Now = MsSince(T0);
      XImage* Image = XGetImage(D, Win, 0, 0, A.width, A.height, AllPlanes, ZPixmap);
      if (Image != nullptr) {
        const uint64_t H = Hash(Image);
        XDestroyImage(Image);
        ++Polls;
        if (!Have || H != Last) {
          Last = H;
          Have = true;
          DrawnMs = Now;
        }
      }
      if (Have && Now - DrawnMs >= SettleMs) break;
    }
    // A pause between images, so that the watching does not keep the display
    // server from the program's own requests.
    usleep(1000);
    if (MsSince(T0) > TimeoutS * 1000) return Fail("window never settled");
  }
  const long RssKiB = StatusKiB(std::to_string(Pid), "VmRSS");
  const long HwmKiB = StatusKiB(std::to_string(Pid), "VmHWM");
  kill(Pid, SIGTERM);
  int ExitStatus = 0;
  waitpid(Pid, &ExitStatus, 0);
  const std::string Out = "{\"mapped_ms\": " + Number(MappedMs) + ", \"drawn_ms\": " +
                          Number(DrawnMs) + ", \"rss_kib\": " + Number(RssKiB, 0) +
                          ", \"hwm_kib\": " + Number(HwmKiB, 0) + ", \"polls\": " + Number(Polls, 0) + "}\n";
  std::fputs(Out.c_str(), stdout);
  XCloseDisplay(D);
  return 0;
}
