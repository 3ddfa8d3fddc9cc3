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

void TButton::Click() {
  forms::Guarded(this, [this] {
    if (OnClick) OnClick(this);
  });
}

bool TButton::SetProperty(std::string_view Name, const TPropertyValue& Value) {
  if (TControl::SetProperty(Name, Value)) return true;
  if (Name == "TabOrder") SetTabOrder(Value.AsInteger());
  else if (Name == "Caption") SetCaption(Value.AsString());
  else return false;
  return true;
}

TNotifyEvent* TButton::Event(std::string_view Name) { return Name == "OnClick" ? &OnClick : nullptr; }

bool TButton::TakeFocus() {
  Fl_Widget& W = forms::WidgetAs<Fl_Button>(*this);
  return forms::CanFocus(W) && W.take_focus() != 0;
}

void TButton::EnterPressed() { Click(); }
