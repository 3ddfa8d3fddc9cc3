// TButton: a push button whose press runs OnClick behind the exception barrier.
#include <FL/Fl_Button.H>

#include "platform/forms/fltk/Internal.h"

namespace {
void ButtonCallback(Fl_Widget*, void* Data) { static_cast<TButton*>(Data)->Click(); }
}  // namespace

TButton::TButton(TComponent* Owner) : TControl(Owner) {
  auto* Button = forms::MakeWidget<Fl_Button>(0, 0, 0, 0);
  Button->callback(ButtonCallback, this);
  Handle_ = Button;
  ApplyColor();
  ApplyFont();
}

bool TButton::TakeFocus() {
  Fl_Widget& W = forms::WidgetAs<Fl_Button>(*this);
  return forms::CanFocus(W) && W.take_focus() != 0;
}
