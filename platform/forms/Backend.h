// What the shared files of the form library and each backend say to each other:
// the exception barrier, the screen's density, scaling and the error box.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/Forms.h"

namespace forms {

// Catches whatever a handler let out so that nothing unwinds through the toolkit.
template <class F>
void Guarded(TObject* Sender, F&& Body) noexcept {
  try {
    Body();
  } catch (...) {
    Application->HandleException(Sender);
  }
}

// The density in whole pixels per inch, as the backend reads the desktop's scale;
// 96 when it has none that is sane.
int ScreenDensity();
// Shows the modal error box for Text followed by Ending and returns once it is
// closed. The box keeps views of the two, which live on past it: a message of
// any length is not copied for the box.
void ShowErrorBox(std::string Caption, std::string_view Text, std::string_view Ending, int Ppi);
// What the error box appends to a message: a period when its last character
// comes after "." in character order, else nothing (see ErrorBoxText).
std::string_view ErrorBoxEnding(std::string_view Message) noexcept;
// Value * Num / Den rounded to the nearest, halves away from zero, clamped to int.
int MulDivRound(int Value, int Num, int Den) noexcept;

}  // namespace forms
