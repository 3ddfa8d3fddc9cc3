// The edit box's editing: typing, deletions and cuts recorded through Replace,
// undo and redo, and the ways the context menu opens.
#include "platform/forms/fltk/EditInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/fltk/EditTesting.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/x11/X11Clipboard.h"

namespace forms {

namespace {

bool Continues(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

}  // namespace

TEditInput::TEditInput() : Fl_Input(0, 0, 0, 0) {}

int TEditInput::handle(int Event) {
  if (Event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
    // As on desktops: the box takes the focus, keeps its selection and caret.
    if (Fl::focus() != this) take_focus();
    OpenMenu(Fl::event_x(), Fl::event_y(), false);
    return 1;
  }
  if (Event == FL_RELEASE && Fl::event_button() == FL_RIGHT_MOUSE) return 1;
  if (Event == FL_PUSH && Fl::event_button() == FL_MIDDLE_MOUSE && SourceOnSelection(0) && !readonly()) {
    // FLTK's input places the caret and pastes its own record of the primary
    // selection, which holds nothing of a source's: the source follows.
    const int Done = Unrouted(Event);
    try {
      PasteSelection(*this, 0);
    } catch (const std::bad_alloc&) {
      ShowOutOfMemory();
    }
    return Done;
  }
  if (Event == FL_KEYBOARD && Fl::focus() == this) {
    // Any key hides the pointer over the box, as FLTK's input does with the
    // keys it handles itself.
    if (active_r() && window() != nullptr && this == Fl::belowmouse()) window()->cursor(FL_CURSOR_NONE);
    int Done = 0;
    if (Key(Done)) return Done;
  }
  return Unrouted(Event);
}

bool TEditInput::Key(int& Done) {
  const int K = Fl::event_key();
  const int Mods = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
  Done = 1;
  if (Mods == FL_CTRL && K == 'z') Undo();
  else if ((Mods == (FL_CTRL | FL_SHIFT) && K == 'z') || (Mods == FL_CTRL && K == 'y')) Redo();
  else if ((Mods == 0 && K == FL_Menu) || (Mods == FL_SHIFT && K == FL_F + 10)) {
    int X = 0, Y = 0;
    CaretPoint(X, Y);
    OpenMenu(X, Y, true);
  } else if ((Mods == FL_CTRL && K == 'x') || (Mods == FL_SHIFT && K == FL_Delete && HasSelection())) {
    Cut();
  } else if (Mods == FL_CTRL && (K == 'c' || K == FL_Insert)) {
    Copy();
  } else if ((Mods == FL_CTRL && K == 'v') || (Mods == FL_SHIFT && K == FL_Insert)) {
    Paste();  // FLTK's own would miss a source on the clipboard
  } else if ((K == FL_BackSpace && (Mods == 0 || Mods == FL_SHIFT)) || (Mods == FL_CTRL && K == 'h')) {
    if (readonly()) fl_beep();
    else if (HasSelection()) DeleteSelection();
    else if (position() > 0) Replace(position() - 1, position(), nullptr, 0, TEditKind::BackDelete);
  } else if (K == FL_Delete && (Mods == 0 || Mods == FL_SHIFT)) {
    if (readonly()) fl_beep();
    else if (HasSelection()) DeleteSelection();
    else if (position() < size()) Replace(position(), position() + 1, nullptr, 0, TEditKind::ForwardDelete);
  } else if (Mods == FL_CTRL && (K == FL_BackSpace || K == FL_Delete)) {
    if (readonly()) fl_beep();
    else if (HasSelection()) DeleteSelection();
    else Done = DeleteWord(FL_KEYBOARD, K == FL_BackSpace);
  } else {
    int Del = 0;
    if (!Fl::compose(Del)) return false;
    // A typed character, as FLTK inserts it (Del: characters of a composed
    // sequence shown so far, which it replaces).
    if (Del != 0 || Fl::event_length() != 0) {
      if (readonly()) fl_beep();
      else Replace(position(), Del != 0 ? position() - Del : mark(), Fl::event_text(), Fl::event_length(),
                   TEditKind::Typing);
    }
  }
  return true;
}

int TEditInput::Unrouted(int Event) {
  const int Position = position(), Mark = mark();
  const bool WasChanged = changed();
  const unsigned long RoutedBefore = Routed_;
  clear_changed();
  const int Done = Fl_Input::handle(Event);
  // A paste FLTK delivers from inside its handling comes through Replace.
  if (changed() && Routed_ == RoutedBefore) History_.Clear();
  else if (position() != Position || mark() != Mark) History_.Seal();  // a typed run ends where the caret moves
  if (WasChanged) set_changed();
  return Done;
}

int TEditInput::DeleteWord(int Event, bool Left) {
  // What FLTK may take lies on one side of the caret; more than the history
  // holds would not be kept anyway.
  const int P = position();
  const size_t Side = Left ? static_cast<size_t>(P) : static_cast<size_t>(size() - P);
  const size_t Keep = std::min(Side, History_.Bound());
  std::string Before;
  bool Saved = true;
  try {
    Before = Left ? Slice(Side - Keep, Keep) : Slice(static_cast<size_t>(P), Keep);
  } catch (const std::bad_alloc&) {
    Saved = false;
  }
  const int SizeBefore = size();
  const bool WasChanged = changed();
  clear_changed();
  const int Done = Fl_Input::handle(Event);
  const bool Edited = changed();
  if (WasChanged) set_changed();
  if (!Edited) return Done;
  const auto Removed = static_cast<size_t>(SizeBefore - size());
  const bool Fits = Saved && SizeBefore > size() && Removed <= Keep &&
                    position() == (Left ? P - static_cast<int>(Removed) : P);
  if (!Fits) {
    History_.Clear();
    return Done;
  }
  try {
    History_.Record(static_cast<size_t>(position()),
                    Left ? Before.substr(Keep - Removed) : Before.substr(0, Removed), 0, TEditKind::Other);
  } catch (const std::bad_alloc&) {
    History_.Clear();
  }
  return Done;
}

int TEditInput::Replace(int From, int To, const char* Text, int Length, TEditKind Kind) {
  From = std::clamp(From, 0, size());
  To = std::clamp(To, 0, size());
  if (To < From) std::swap(From, To);
  if (From < To) {
    // Whole characters only, as FLTK itself removes them.
    while (From > 0 && Continues(value()[From])) --From;
    while (To < size() && Continues(value()[To])) ++To;
  }
  const auto Taken = static_cast<size_t>(To - From);
  // FLTK's input does not check its reallocations: an edit goes ahead only
  // with its memory there, else the text stays as it was.
  if (!EditMemoryThere(*this, static_cast<size_t>(std::max(0, Length)), Taken)) {
    ShowOutOfMemory();
    return 1;
  }
  std::string Removed;
  bool Recordable = Taken <= History_.Bound();
  if (Recordable) {
    try {
      Removed = Slice(static_cast<size_t>(From), Taken);
    } catch (const std::bad_alloc&) {
      Recordable = false;  // the edit goes on; what came before cannot come back
    }
  }
  const int SizeBefore = size();
  ++Routed_;
  const int Done = replace(From, To, Text, Length);
  if (!Recordable || size() != SizeBefore - (To - From) + Length) {
    History_.Clear();
    return Done;
  }
  try {
    History_.Record(static_cast<size_t>(From), std::move(Removed), static_cast<size_t>(Length), Kind);
  } catch (const std::bad_alloc&) {
    History_.Clear();
  }
  return Done;
}

std::string TEditInput::Slice(size_t Position, size_t Length) const {
  return std::string(value() + Position, Length);
}

void TEditInput::Put(size_t Position, size_t Length, std::string_view Text, size_t From, size_t To) {
  // Thrown before anything changed: the history keeps its step.
  if (!EditMemoryThere(*this, Text.size(), Length)) throw std::bad_alloc();
  const auto P = static_cast<int>(Position);
  ++Routed_;
  replace(P, P + static_cast<int>(Length), Text.data(), static_cast<int>(Text.size()));
  position(static_cast<int>(To), static_cast<int>(From));
}

void TEditInput::Undo() {
  if (readonly()) return fl_beep();
  try {
    History_.Undo(*this);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  }
}

void TEditInput::Redo() {
  if (readonly()) return fl_beep();
  try {
    History_.Redo(*this);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  }
}

// The copy and the cut go past FLTK's copy (see EditGuard.h); a large text is
// served to other programs incrementally.
void TEditInput::Cut() {
  if (!HasSelection()) return;
  if (readonly()) {
    Copy();
    return fl_beep();
  }
  const auto Removed = static_cast<size_t>(std::abs(position() - mark()));
  if (!EditMemoryThere(*this, 0, Removed) || !CopySelection(*this, 1)) return ShowOutOfMemory();
  Replace(position(), mark(), nullptr, 0);
}

void TEditInput::Copy() {
  if (HasSelection() && !CopySelection(*this, 1)) ShowOutOfMemory();
}

void TEditInput::Paste() {
  if (readonly()) return fl_beep();
  try {
    PasteSelection(*this, 1);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  }
}

void TEditInput::DeleteSelection() {
  if (readonly()) fl_beep();
  else if (HasSelection()) Replace(position(), mark(), nullptr, 0);
}

void TEditInput::SelectAll() { position(0, size()); }

void TEditInput::CaretPoint(int& X, int& Y) {
  fl_font(textfont(), textsize());
  // FLTK draws the text three pixels in from the box's inner edge.
  const int Inner = x() + Fl::box_dx(box()) + 3;
  const int Caret = Inner + static_cast<int>(fl_width(value(), position())) - xscroll();
  X = std::clamp(Caret, x(), x() + w());
  Y = y() + h();
}

void TEditInput::OpenMenu(int X, int Y, bool ByKeyboard) { ShowEditMenu(*this, X, Y, ByKeyboard); }

}  // namespace forms

size_t EditHistoryBytes(const TEdit& Edit) { return forms::WidgetAs<forms::TEditInput>(Edit).History().Bytes(); }
void SetEditHistoryBound(TEdit& Edit, size_t Bytes) { forms::WidgetAs<forms::TEditInput>(Edit).History().SetBound(Bytes); }
