// TScreen: the pointer's shape over all the program's windows.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "platform/forms/Screen.h"

namespace {
TScreen TheScreen;
}  // namespace

TScreen* Screen = &TheScreen;

void TScreen::SetCursor(TCursor Value) noexcept {
  if (Value == Cursor_) return;
  const bool Busy = Value == crHourGlass;
  if (!Busy) Fl::flush();  // the result the busy shape stood for is drawn first
  for (Fl_Window* W = Fl::first_window(); W != nullptr; W = Fl::next_window(W))
    W->cursor(Busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
  Cursor_ = Value;
  // Sent now: the handler that set it keeps the event loop from doing so.
  Fl::flush();
}
