// The screen and the pointer's shape over the program's windows: a header of
// its own beside Forms.h, because X11's headers name a type Screen too; a file
// that includes them cannot include this one.
#pragma once

#include "platform/forms/Forms.h"

// The pointer's shapes.
using TCursor = int;
constexpr TCursor crDefault = 0;     // each control's own shape
constexpr TCursor crHourGlass = -11;  // the desktop's busy shape

// The screen the program's windows are on.
class TScreen : public TObject {
 public:
  // The pointer's shape over every window of the program. It changes at once,
  // also while a handler keeps events waiting; going back from the busy shape
  // first draws what waits to be drawn, so that the busy shape lasts until the
  // result of the work is on screen.
  TCursor Cursor() const noexcept { return Cursor_; }
  void SetCursor(TCursor Value) noexcept;

 private:
  TCursor Cursor_ = crDefault;
};

extern TScreen* Screen;
