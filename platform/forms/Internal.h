// What the files of the form library share: the one typed way from a control to
// its widget, widget making, the exception barrier, colours, fonts and scaling.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <utility>

#include "platform/forms/Forms.h"

namespace forms {

// The widget behind a control: every control's handle is the widget it made.
inline Fl_Widget* WidgetOf(const TControl& Control) noexcept { return static_cast<Fl_Widget*>(Control.Handle()); }
// The same as the class the control made it (W must be that class or a base).
template <class W>
W& WidgetAs(const TControl& Control) noexcept {
  return *static_cast<W*>(WidgetOf(Control));
}

// The widget constructors of FLTK add themselves to the group being built;
// controls are placed by the loader instead.
template <class W, class... Args>
W* MakeWidget(Args&&... A) {
  Fl_Group* Saved = Fl_Group::current();
  Fl_Group::current(nullptr);
  W* Widget = nullptr;
  try {
    Widget = new W(std::forward<Args>(A)...);
  } catch (...) {
    Fl_Group::current(Saved);
    throw;
  }
  Fl_Group::current(Saved);
  return Widget;
}

// Catches whatever a handler let out so that nothing unwinds through FLTK.
template <class F>
void Guarded(TObject* Sender, F&& Body) noexcept {
  try {
    Body();
  } catch (...) {
    Application->HandleException(Sender);
  }
}

// Whether a widget can take the keyboard focus now.
inline bool CanFocus(const Fl_Widget& W) { return W.visible_r() && W.active_r(); }

Fl_Color ToFlColor(TColor Color);
// A font asked for by name; the font system substitutes the nearest it has.
Fl_Font FontFor(const TFont& Font);
// The density in whole pixels per inch: the desktop's scale (Xft.dpi), else the
// screen's own; 96 when neither is sane.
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
