// The properties each control class takes from a form description, its events
// and what a press does: the same on every backend.
#include <string>

#include "platform/forms/Backend.h"

// Returns false for a name it does not know, which lets a derived class try its own names after
// this one and lets the loader report what nobody took. A known name with a bad value throws
// instead, from the As... call. Each position or size property changes one side and passes the
// other three on as they are.
bool TControl::SetProperty(std::string_view Name, const TPropertyValue& V) {
  if (Name == "Left") SetBounds(V.AsInteger(), Top_, Width_, Height_);
  else if (Name == "Top") SetBounds(Left_, V.AsInteger(), Width_, Height_);
  else if (Name == "Width") SetBounds(Left_, Top_, V.AsInteger(), Height_);
  else if (Name == "Height") SetBounds(Left_, Top_, Width_, V.AsInteger());
  else if (Name == "Color") {
    // A colour of its own ends the following of the form's colour, so PassColorToControls will
    // skip this control from now on.
    SetColor(V.AsColor());
    SetParentColor(false);
  } else if (Name == "ParentColor") SetParentColor(V.AsBoolean());
  else if (Name.starts_with("Font.")) {
    // Works on a copy, so one Font property leaves the others as they were, and an error in the
    // value leaves the control's font untouched.
    TFont Font = Font_;
    if (Name == "Font.Name") Font.Name = V.AsString();
    else if (Name == "Font.Height") Font.Height = V.AsInteger();
    else if (Name == "Font.Color") Font.Color = V.AsColor();
    else if (Name == "Font.Charset") V.AsString();  // UTF-8 throughout
    else if (Name == "Font.Style") {
      const TStrings Styles = V.AsStrings();
      // The list replaces the style as a whole: fsBold alone turns italic off, and an empty list
      // clears both.
      Font.Bold = Font.Italic = false;
      for (const std::string& Style : Styles) {
        if (Style == "fsBold") Font.Bold = true;
        else if (Style == "fsItalic") Font.Italic = true;
        else throw Exception("Unknown font style " + Style + " of " + this->Name);
      }
    } else return false;
    SetFont(Font);
  } else return false;
  return true;
}

// Defaults for controls without events, loading work, focus or an Enter action. The null makes the
// loader report an unknown event, and false makes SelectNext try the next control.
TNotifyEvent* TControl::Event(std::string_view) { return nullptr; }
void TControl::Loaded() {}
bool TControl::TakeFocus() { return false; }
void TControl::EnterPressed() {}

bool TLabel::SetProperty(std::string_view Name, const TPropertyValue& Value) {
  if (TControl::SetProperty(Name, Value)) return true;
  if (Name != "Caption") return false;
  SetCaption(Value.AsString());
  return true;
}

void TButton::Click() {
  // The handler runs inside Guarded, and a button without one does nothing.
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

// Gives the address of the member itself, which the loader writes to later.
TNotifyEvent* TButton::Event(std::string_view Name) { return Name == "OnClick" ? &OnClick : nullptr; }

void TButton::EnterPressed() { Click(); }

bool TEdit::SetProperty(std::string_view Name, const TPropertyValue& Value) {
  if (TControl::SetProperty(Name, Value)) return true;
  if (Name == "TabOrder") SetTabOrder(Value.AsInteger());
  else if (Name == "Text") SetText(Value.AsString());
  else return false;
  return true;
}

bool TRadioGroup::SetProperty(std::string_view Name, const TPropertyValue& Value) {
  if (TControl::SetProperty(Name, Value)) return true;
  if (Name == "TabOrder") SetTabOrder(Value.AsInteger());
  else if (Name == "Caption") SetCaption(Value.AsString());
  else if (Name == "Items") SetItems(Value.AsStrings());
  else if (Name == "ItemIndex") LoadedItemIndex_ = Value.AsInteger();  // once the items are there
  else return false;
  return true;
}

// Runs after all properties, so the index is applied to the complete list whichever of Items and
// ItemIndex was written first.
void TRadioGroup::Loaded() { SetItemIndex(LoadedItemIndex_); }

void TForm::PassColorToControls() {
  // Controls with a colour of their own are left alone. The flag is set again after SetColor so
  // that they follow the next change too.
  for (TControl* C : Controls_)
    if (C->ParentColor()) {
      C->SetColor(Color_);
      C->SetParentColor(true);
    }
}

// Some names are accepted without effect, but their values are still read, so one of the wrong
// type is an error.
bool TForm::SetProperty(std::string_view Name, const TPropertyValue& Value) {
  if (TControl::SetProperty(Name, Value)) return true;
  if (Name == "Caption") SetCaption(Value.AsString());
  else if (Name == "PixelsPerInch" || Name == "TextHeight") Value.AsInteger();  // the loader scales
  else if (Name == "OldCreateOrder") Value.AsBoolean();
  else return false;
  return true;
}
