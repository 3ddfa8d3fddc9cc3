// What the FLTK backend's files share: the one typed way from a control to its
// widget, widget making, colours and fonts.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <utility>

#include "platform/forms/Backend.h"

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

// Whether a widget can take the keyboard focus now.
inline bool CanFocus(const Fl_Widget& W) { return W.visible_r() && W.active_r(); }

Fl_Color ToFlColor(TColor Color);
// A font asked for by name; the font system substitutes the nearest it has.
Fl_Font FontFor(const TFont& Font);

}  // namespace forms
