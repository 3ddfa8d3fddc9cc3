// GLib's main context (where ATK and the bus bridge run) joined to FLTK's loop.
#pragma once

namespace Accessibility {

// From now on every round of FLTK's loop is one iteration of GLib's default
// main context: FLTK waits on the context's file descriptors and its next
// timeout, so an idle program sleeps in one wait for both.
void JoinGLibLoop();
// FLTK's loop no longer serves the context.
void LeaveGLibLoop();

}  // namespace Accessibility
