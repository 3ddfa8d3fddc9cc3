// TEdit: a single-line edit box of any length that keeps a paste's first line
// exactly, and, once it shows a list, the list box of the library's own.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <climits>
#include <string>

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/fltk/EditInput.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/fltk/ListBoxText.h"
#include "platform/forms/fltk/ListInput.h"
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

namespace {

// The list box, telling the accessibility layer of every change an event can
// make, as the other boxes do.
class TListWidget final : public forms::TListInput {
 public:
  explicit TListWidget(TEdit* Owner) : Owner_(Owner) {}
  forms::TListBoxText& AccessibleText() noexcept { return AccessibleText_; }
  int handle(int Event) override {
    const bool MayEdit = Event == FL_KEYBOARD || Event == FL_SHORTCUT || Event == FL_PUSH || Event == FL_DRAG ||
                         Event == FL_RELEASE || Event == FL_DND_RELEASE || Event == FL_PASTE;
    if (MayEdit) Accessibility::EditChanging(*Owner_, false);
    const int Done = TListInput::handle(Event);
    if (MayEdit) Accessibility::EditChanged(*Owner_, false);
    // Tab into the box selects all of it, as into the other boxes, the caret
    // at the start: the list is shown, and a screen reader reads it, from its
    // first line, whatever its length.
    if (Event == FL_FOCUS && Fl::event_key() == FL_Tab) Select(Length(), 0);
    return Done;
  }

 private:
  TEdit* Owner_;
  forms::TListBoxText AccessibleText_{*this};
};

}  // namespace

TEdit::TEdit(TComponent* Owner) : TControl(Owner) {
  auto* Input = forms::MakeWidget<TEditWidget>(this);
  Input->box(FL_DOWN_BOX);
  Handle_ = Input;
  Color_ = clWindow;
  ApplyColor();
  ApplyFont();
}

std::string TEdit::Text() const {
  if (ListBox_) return forms::WidgetAs<TListWidget>(*this).Content().Table().Text();
  const auto& Input = forms::WidgetAs<TEditWidget>(*this);
  return std::string(Input.value(), static_cast<size_t>(Input.size()));
}

void TEdit::SetText(std::string Value) {
  if (ListBox_) {
    auto& Box = forms::WidgetAs<TListWidget>(*this);
    Accessibility::EditChanging(*this, true);
    Box.SetText(Value);
    Accessibility::EditChanged(*this, true);
    return;
  }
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

void TEdit::SetList(std::shared_ptr<const forms::TListText> List) {
  if (!ListBox_) BecomeListBox();
  auto& Box = forms::WidgetAs<TListWidget>(*this);
  Accessibility::EditChanging(*this, true);
  Box.SetView(std::move(List));
  Accessibility::EditChanged(*this, true);
}

void TEdit::BecomeListBox() {
  auto* Old = forms::WidgetOf(*this);
  auto* Box = forms::MakeWidget<TListWidget>(this);
  Box->box(Old->box());
  Box->resize(Old->x(), Old->y(), Old->w(), Old->h());
  Box->color(Old->color(), Old->selection_color());
  Box->labelfont(Old->labelfont());
  Box->labelsize(Old->labelsize());
  Box->labelcolor(Old->labelcolor());
  Box->textfont(Old->labelfont());
  Box->textsize(Old->labelsize());
  Box->textcolor(Old->labelcolor());
  if (!Old->visible()) Box->hide();
  if (!Old->active()) Box->deactivate();
  const bool Focused = Fl::focus() == Old;
  // The accessibility layer reads the box through its control: it hears of
  // the new widget as a change of the whole text.
  Accessibility::EditChanging(*this, true);
  if (Fl_Group* Parent = Old->parent()) {
    Parent->insert(*Box, Parent->find(Old));
    Parent->remove(Old);
  }
  Handle_ = Box;
  ListBox_ = true;
  std::string().swap(Held_);
  Fl::delete_widget(Old);
  if (Focused) Box->take_focus();
  Box->redraw();
  Accessibility::EditChanged(*this, true);
}

void Accessibility::ReplaceEditText(TEdit& Edit, uint64_t From, uint64_t To, std::string_view Text) {
  if (Edit.IsListBox()) {
    auto& Box = forms::WidgetAs<TListWidget>(Edit);
    EditChanging(Edit, false);
    Box.Select(From, To);
    Box.ReplaceSelection(Text, forms::TEditKind::Other);
    EditChanged(Edit, false);
    return;
  }
  if (Text.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  auto& Input = forms::WidgetAs<TEditWidget>(Edit);
  EditChanging(Edit, false);
  Input.Replace(static_cast<int>(From), static_cast<int>(To), Text.data(), static_cast<int>(Text.size()));
  Input.ReleaseHeld();
  EditChanged(Edit, false);
}

Accessibility::TTextBox* Accessibility::ListBoxText(TEdit& Edit) {
  return Edit.IsListBox() ? &forms::WidgetAs<TListWidget>(Edit).AccessibleText() : nullptr;
}

void TEdit::ApplyFont() {
  TControl::ApplyFont();
  auto Apply = [](auto& Box) {
    Box.textfont(Box.labelfont());
    Box.textsize(Box.labelsize());
    Box.textcolor(Box.labelcolor());
  };
  if (ListBox_) Apply(forms::WidgetAs<TListWidget>(*this));
  else Apply(forms::WidgetAs<TEditWidget>(*this));
}

bool TEdit::TakeFocus() {
  Fl_Widget& W = *forms::WidgetOf(*this);
  return forms::CanFocus(W) && W.take_focus() != 0;
}
