// GLib's default main context served from FLTK's loop, by its file descriptors
// and timeouts: prepare and query before FLTK waits, check and dispatch after.
#include "platform/a11y/GLibLoop.h"

#include <FL/Fl.H>
#include <glib.h>
#include <poll.h>

#include <algorithm>
#include <vector>

namespace Accessibility {

namespace {

struct TWatched {
  int Fd;
  int When;  // FL_READ | FL_WRITE | FL_EXCEPT
};

GMainContext* Context = nullptr;
std::vector<GPollFD> Fds;
std::vector<TWatched> Watched;
gint Priority = 0;
bool Prepared = false;
bool Joined = false;
bool Iterating = false;

// FLTK only has to come round: the next check callback does the work.
void Ready(int, void*) {}
void Wake(void*) {}

int FlEvents(gushort Events) {
  int When = 0;
  if ((Events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) != 0) When |= FL_READ;
  if ((Events & G_IO_OUT) != 0) When |= FL_WRITE;
  if ((Events & G_IO_PRI) != 0) When |= FL_EXCEPT;
  return When;
}

void WatchFds() {
  std::vector<TWatched> Wanted;
  for (const GPollFD& P : Fds) {
    const int When = FlEvents(P.events);
    if (When == 0) continue;
    auto It = std::find_if(Wanted.begin(), Wanted.end(), [&](const TWatched& W) { return W.Fd == P.fd; });
    if (It != Wanted.end()) It->When |= When;
    else Wanted.push_back({P.fd, When});
  }
  for (const TWatched& W : Watched)
    if (std::none_of(Wanted.begin(), Wanted.end(), [&](const TWatched& N) { return N.Fd == W.Fd; }))
      Fl::remove_fd(W.Fd);
  for (const TWatched& W : Wanted) {
    auto Old = std::find_if(Watched.begin(), Watched.end(), [&](const TWatched& O) { return O.Fd == W.Fd; });
    if (Old == Watched.end() || Old->When != W.When) {
      Fl::remove_fd(W.Fd);
      Fl::add_fd(W.Fd, W.When, Ready, nullptr);
    }
  }
  Watched = std::move(Wanted);
}

// One GLib iteration per FLTK round: finish the last one (its descriptors are
// asked for readiness without waiting), then prepare the next and hand FLTK
// what to wait for.
void Iterate(void*) {
  if (Iterating) return;  // a dispatch that ran FLTK's loop itself
  Iterating = true;
  if (Prepared) {
    Prepared = false;
    if (!Fds.empty()) poll(reinterpret_cast<pollfd*>(Fds.data()), Fds.size(), 0);
    if (g_main_context_check(Context, Priority, Fds.data(), static_cast<gint>(Fds.size())))
      g_main_context_dispatch(Context);
  }
  if (!Joined) {
    Iterating = false;
    return;
  }
  g_main_context_prepare(Context, &Priority);
  gint Timeout = -1;
  for (;;) {
    const gint N = g_main_context_query(Context, Priority, &Timeout, Fds.data(), static_cast<gint>(Fds.size()));
    const bool Fits = static_cast<size_t>(N) <= Fds.size();
    Fds.resize(static_cast<size_t>(N));
    if (Fits) break;
  }
  for (GPollFD& P : Fds) P.revents = 0;
  Prepared = true;
  WatchFds();
  Fl::remove_timeout(Wake);
  if (Timeout >= 0) Fl::add_timeout(Timeout / 1000.0, Wake);
  Iterating = false;
}

}  // namespace

static_assert(sizeof(GPollFD) == sizeof(pollfd) && offsetof(GPollFD, revents) == offsetof(pollfd, revents),
              "GLib's poll records are the system's");

void JoinGLibLoop() {
  if (Joined) return;
  Context = g_main_context_default();
  if (!g_main_context_acquire(Context)) return;  // another thread runs it
  Joined = true;
  Fl::add_check(Iterate);
  Iterate(nullptr);
}

void LeaveGLibLoop() {
  if (!Joined) return;
  Joined = false;
  Fl::remove_check(Iterate);
  Fl::remove_timeout(Wake);
  for (const TWatched& W : Watched) Fl::remove_fd(W.Fd);
  Watched.clear();
  if (Prepared) {
    Prepared = false;
    g_main_context_check(Context, Priority, Fds.data(), static_cast<gint>(Fds.size()));
  }
  g_main_context_release(Context);
}

}  // namespace Accessibility
