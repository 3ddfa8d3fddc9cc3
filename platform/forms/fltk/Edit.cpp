// TEdit: a single-line edit box of any length that keeps a paste's first line exactly.
#include <FL/Fl.H>

#include <climits>
#include <string>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/fltk/EditInput.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/x11/X11Clipboard.h"

// A single-line input without FLTK's length cap, whose paste keeps the first
// line exactly, and which gives back the caller's text once it holds its own copy.
class TEditWidget : public forms::TEditInput {
 public:
  TEditWidget(TEdit* Owner) : Owner_(Owner) {
    forms::TakeOverSelections();
    maximum_size(INT_MAX);
    when(FL_WHEN_NEVER);
  }
  int handle(int Event) override {
    // The accessibility layer hears of every change that an event can make.
    const bool MayEdit = Event == FL_KEYBOARD || Event == FL_SHORTCUT || Event == FL_PUSH || Event == FL_DRAG ||
                         Event == FL_RELEASE || Event == FL_DND_RELEASE || Event == FL_PASTE;
    if (MayEdit) Accessibility::EditChanging(*Owner_, false);
    // The guard first: FLTK's own paste, and an edit without its memory, must
    // not reach the input.
    int Done = 0;
    if (!forms::GuardEdit(*this, Event, Done)) Done = TEditInput::handle(Event);
    ReleaseHeld();
    if (MayEdit) Accessibility::EditChanged(*Owner_, false);
    return Done;
  }
  void ReleaseHeld() noexcept {
    if (!Owner_->Held_.empty() && value() != Owner_->Held_.data()) std::string().swap(Owner_->Held_);
  }

 private:
  TEdit* Owner_;
};

TEdit::TEdit(TComponent* Owner) : TControl(Owner) {
  auto* Input = forms::MakeWidget<TEditWidget>(this);
  Input->box(FL_DOWN_BOX);
  Handle_ = Input;
  Color_ = clWindow;
  ApplyColor();
  ApplyFont();
}

std::string TEdit::Text() const {
  const auto& Input = forms::WidgetAs<TEditWidget>(*this);
  return std::string(Input.value(), static_cast<size_t>(Input.size()));
}

void TEdit::SetText(std::string Value) {
  if (Value.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  auto& Input = forms::WidgetAs<TEditWidget>(*this);
  Accessibility::EditChanging(*this, true);
  // The box shows the string itself; FLTK copies it only when it is edited.
  Held_ = std::move(Value);
  Input.static_value(Held_.data(), static_cast<int>(Held_.size()));
  Input.ForgetHistory();
  Input.position(0, 0);
  Input.redraw();
  Accessibility::EditChanged(*this, true);
}

void Accessibility::ReplaceEditText(TEdit& Edit, int From, int To, std::string_view Text) {
  if (Text.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  auto& Input = forms::WidgetAs<TEditWidget>(Edit);
  EditChanging(Edit, false);
  Input.Replace(From, To, Text.data(), static_cast<int>(Text.size()));
  Input.ReleaseHeld();
  EditChanged(Edit, false);
}

void TEdit::ApplyFont() {
  TControl::ApplyFont();
  auto& Input = forms::WidgetAs<TEditWidget>(*this);
  Input.textfont(Input.labelfont());
  Input.textsize(Input.labelsize());
  Input.textcolor(Input.labelcolor());
}

bool TEdit::TakeFocus() {
  Fl_Widget& W = forms::WidgetAs<TEditWidget>(*this);
  return forms::CanFocus(W) && W.take_focus() != 0;
}
