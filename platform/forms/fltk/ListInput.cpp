// The list box: drawing what is on screen, the caret and the selection, the
// mouse, the keys, undo and redo, the clipboard and the context menu, each over
// the piece table and costing what it touches.
#include "platform/forms/fltk/ListInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <new>
#include <utility>
#include <string>

#include "platform/forms/list/TextWords.h"
#include "platform/forms/list/VisibleText.h"
#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/x11/X11Clipboard.h"
#include "platform/rtl/SysUtils.h"

namespace forms {

namespace {

// FLTK's input draws its text a pixel in from the box's inner edge; the list
// box draws where the other boxes do.
constexpr int Margin = 1;

}  // namespace

TListInput::TListInput() : Fl_Widget(0, 0, 0, 0) {
  TakeOverSelections();
  box(FL_DOWN_BOX);
  color(FL_BACKGROUND2_COLOR, FL_SELECTION_COLOR);
  when(FL_WHEN_NEVER);
}

void TListInput::SetView(std::shared_ptr<const TListText> View) {
  Text_.SetView(std::move(View));
  Text_.Select(0, 0);
  Scroll_ = 0, Offset_ = 0;
  clear_changed();  // a text of the program's, as FLTK's input's value() leaves it
  redraw();
}

void TListInput::SetText(std::string_view Text) {
  Text_.SetText(Text);
  Text_.Select(0, 0);
  Scroll_ = 0, Offset_ = 0;
  clear_changed();
  redraw();
}

namespace {

bool IsControl(char C) { return static_cast<unsigned char>(C) < 0x20 || C == 0x7F; }

// The text as drawn: a control character as ^ and its letter, as FLTK's
// input shows it; the text itself when it holds none.
std::string_view Drawn(std::string_view Text, std::string& Storage) {
  if (std::none_of(Text.begin(), Text.end(), IsControl)) return Text;
  Storage.clear();
  Storage.reserve(Text.size() + 16);
  for (const char C : Text) {
    if (IsControl(C)) Storage += '^', Storage += static_cast<char>(C ^ 0x40);
    else Storage += C;
  }
  return Storage;
}

}  // namespace

double TListInput::Measure(std::string_view Text) const {
  fl_font(Font_, Size_);
  std::string Storage;
  const std::string_view Shown = Drawn(Text, Storage);
  return fl_width(Shown.data(), static_cast<int>(Shown.size()));
}

int TListInput::TextLeft() const { return x() + Fl::box_dx(box()) + Margin; }
int TListInput::TextWidth() const { return std::max(0, w() - Fl::box_dw(box()) - 2 * Margin); }

uint64_t TListInput::CharBefore(uint64_t Byte) const {
  const TPieceTable& T = Text_.Table();
  const uint64_t Char = T.CharOf(Byte);
  return Char == 0 ? 0 : T.ByteOf(Char - 1);
}

uint64_t TListInput::CharAfter(uint64_t Byte) const {
  const TPieceTable& T = Text_.Table();
  return Byte >= T.Length() ? T.Length() : T.ByteOf(T.CharOf(Byte) + 1);
}

// Walks back from byte To a character at a time until Pixels are covered:
// the character's start where they are, and the width from there to To
// (less than Pixels only at the text's start).
uint64_t TListInput::BackBy(uint64_t To, double Pixels, double& Width) const {
  const TPieceTable& T = Text_.Table();
  Width = 0;
  // Every character is a pixel wide or more, and at most four bytes.
  const auto Reach = 4 * (static_cast<uint64_t>(std::max(0.0, Pixels)) + 8);
  uint64_t From = To > Reach ? T.ByteOf(T.CharOf(To - Reach)) : 0;
  while (To > 0 && Width < Pixels) {
    const std::string Before = T.Text(From, To);
    size_t End = Before.size();
    while (End > 0 && Width < Pixels) {
      size_t Start = End - 1;
      while (Start > 0 && (static_cast<unsigned char>(Before[Start]) & 0xC0) == 0x80) --Start;
      Width += Measure(std::string_view(Before).substr(Start, End - Start));
      End = Start;
    }
    To = From + End;
    From = To > Reach ? T.ByteOf(T.CharOf(To - Reach)) : 0;
  }
  return To;
}

// Shows the caret as FLTK's input scrolls its line: kept half a line's
// height in from either edge, the view moved by pixels, never past the text's
// end by more than a caret's room.
void TListInput::ShowCaret() {
  const TPieceTable& T = Text_.Table();
  const uint64_t Caret = Text_.Caret();
  fl_font(Font_, Size_);
  const double Inner = w() - Fl::box_dw(box()), Edge = fl_height() / 2;
  // Put the caret at Pixels from the left, as far as the text's start allows.
  auto CaretAt = [&](double Pixels) {
    double Width = 0;
    Scroll_ = BackBy(Caret, Pixels, Width);
    Offset_ = Width >= Pixels ? Width - Pixels : 0;
    if (Width < Pixels) Scroll_ = 0;
  };
  // The caret's place in the view; past the right edge when it is further
  // in bytes than the box is wide in pixels.
  const auto Reach = static_cast<uint64_t>(Inner) + 8;
  double View = -1;
  if (Caret >= Scroll_) View = Caret - Scroll_ <= Reach ? Measure(T.Text(Scroll_, Caret)) - Offset_ : Inner + 1;
  if (View < Edge && (Scroll_ > 0 || Offset_ > 0)) CaretAt(Edge);
  if (View <= Inner - Edge) return;
  CaretAt(Inner - Edge);
  // Scrolled on to the right: no further than to show the text's end with a
  // caret's room after it.
  if (Scroll_ == 0 && Offset_ == 0) return;
  const uint64_t End = T.Length();
  if (End - Scroll_ > Reach) return;
  const double Rest = Measure(T.Text(Scroll_, End)) - Offset_;
  if (Rest >= Inner - 4) return;
  double Width = 0;
  Scroll_ = BackBy(End, Inner - 4, Width);
  Offset_ = Width >= Inner - 4 ? Width - (Inner - 4) : 0;
  if (Width < Inner - 4) Scroll_ = 0;
}

bool TListInput::CharacterBox(uint64_t Byte, int& X, int& Width) const {
  const TPieceTable& T = Text_.Table();
  // Every character is a pixel wide or more (as ShowCaret reckons): one
  // further than the box's width from the first shown is off screen.
  if (Byte < Scroll_ || Byte >= T.Length() || Byte - Scroll_ > static_cast<uint64_t>(TextWidth()) + 8) return false;
  const std::string Shown = T.Text(Scroll_, CharAfter(Byte));
  const int Before = static_cast<int>(Measure(std::string_view(Shown).substr(0, Byte - Scroll_)) + 0.5);
  const int After = static_cast<int>(Measure(Shown) + 0.5);
  if (After > TextWidth()) return false;
  X = TextLeft() - x() + Before;
  Width = After - Before;
  return true;
}

uint64_t TListInput::ByteAt(int X) const {
  // Measured from the inner edge, not from where the text is drawn a pixel
  // further in, as FLTK's input maps the pointer.
  const double In = X - (TextLeft() - Margin) + Offset_;
  if (In >= 0)
    return ByteAtX(Text_.Table(), Scroll_, In, [this](std::string_view S) { return Measure(S); });
  // Left of the first byte shown: the boundary nearest there, back from it.
  double Width = 0;
  const uint64_t Back = BackBy(Scroll_, -In, Width);
  if (Width < -In) return 0;
  const uint64_t Next = CharAfter(Back);
  const double NextWidth = Width - Measure(Text_.Table().Text(Back, Next));
  return Width + In <= -In - NextWidth ? Back : Next;
}

void TListInput::draw() {
  draw_box(box(), color());  // in its own colour, active or not, as FLTK's input draws it
  // Drawn from the first byte shown, Offset_ pixels of it out of view, up to
  // the inner edge.
  const int Left = TextLeft() - static_cast<int>(Offset_),
            Width = w() - Fl::box_dw(box()) - Margin + static_cast<int>(Offset_);
  const int Top = y() + Fl::box_dy(box()), Height = h() - Fl::box_dh(box());
  fl_push_clip(x() + Fl::box_dx(box()), Top, w() - Fl::box_dw(box()), Height);
  fl_font(Font_, Size_);
  const TVisibleText Shown =
      VisibleText(Text_.Table(), Scroll_, Width, [this](std::string_view S) { return Measure(S); });
  DrawnBytes_ = Shown.Text.size();
  const std::string_view Line = Shown.Text;
  const int Base = Top + (Height - fl_height()) / 2 + fl_height() - fl_descent();
  auto XOf = [&](uint64_t Byte) {
    const uint64_t In = std::clamp(Byte, Scroll_, Scroll_ + Line.size()) - Scroll_;
    return Left + static_cast<int>(Measure(Line.substr(0, In)) + 0.5);
  };
  const Fl_Color Ink = active_r() ? TextColor_ : fl_inactive(TextColor_);
  std::string Storage;
  const std::string_view Glyphs = Drawn(Line, Storage);
  fl_color(Ink);
  fl_draw(Glyphs.data(), static_cast<int>(Glyphs.size()), Left, Base);
  const bool Focused = Fl::focus() == this;
  const uint64_t From = std::min(Text_.Caret(), Text_.Anchor()), To = std::max(Text_.Caret(), Text_.Anchor());
  // The selection shows while the box has the focus or the mouse, as in FLTK's input.
  if ((Focused || Fl::pushed() == this) && From < To && To > Scroll_ && From <= Scroll_ + Line.size()) {
    // The line's height, centred, as FLTK's input marks a selection.
    const int X0 = XOf(From), X1 = XOf(To), LineTop = Top + (Height - fl_height()) / 2;
    // FLTK's input rounds a selection's start left of the window's edge a
    // pixel to the right, the whole mark with it; so here, that the boxes agree.
    bool StartsLeftOfWindow = X0 < 0;
    if (From < Scroll_ && !StartsLeftOfWindow) {
      double Width = 0;
      BackBy(Scroll_, Left + 1, Width);
      StartsLeftOfWindow = Left - Width < 0;
    }
    const int Shift = StartsLeftOfWindow ? 1 : 0, Start = From < Scroll_ ? Left - 1 : X0 + Shift;
    fl_color(selection_color());
    fl_rectf(Start, LineTop, X1 + Shift - Start, fl_height());
    fl_push_clip(X0, LineTop, X1 - X0, fl_height());
    fl_color(fl_contrast(Ink, selection_color()));
    fl_draw(Glyphs.data(), static_cast<int>(Glyphs.size()), Left, Base);
    fl_pop_clip();
    if (Shift != 0) {  // the text after the selection, on the mark's last column
      fl_push_clip(X1, LineTop, 1, fl_height());
      fl_color(Ink);
      fl_draw(Glyphs.data(), static_cast<int>(Glyphs.size()), Left, Base);
      fl_pop_clip();
    }
  }
  if (Focused) {
    const uint64_t Caret = Text_.Caret();
    if (Caret >= Scroll_ && Caret <= Scroll_ + Line.size()) {
      const int X = XOf(Caret);
      if (From == To) {  // no caret beside a selection, as in FLTK's input
        fl_color(FL_FOREGROUND_COLOR);  // FLTK's input's caret colour
        fl_rectf(X, Base - fl_height() + fl_descent(), 2, fl_height());
      }
      // The input method's window goes where the caret is, as for the other boxes.
      fl_set_spot(Font_, Size_, X, Base, w() - Fl::box_dw(box()), Height, window());
    }
  }
  fl_pop_clip();
}

void TListInput::Select(uint64_t Anchor, uint64_t Caret) {
  Text_.Select(Anchor, Caret);
  Text_.History().Seal();  // a typed run ends where the caret moves
  ShowCaret();
  redraw();
}

void TListInput::Edit(uint64_t From, uint64_t To, std::string_view Text, TEditKind Kind) {
  if (To < From) std::swap(From, To);
  if (From == To && Text.empty()) return;  // nothing changes: the box is not changed()
  Step([&] {
    Text_.Edit(From, To - From, Text, Kind);
    set_changed();
    return true;
  });
}

void TListInput::ReplaceSelection(std::string_view Text, TEditKind Kind) {
  Edit(Text_.Anchor(), Text_.Caret(), Text, Kind);
}

// Runs an edit of the history; "Out of memory." when it cannot be had, the
// text and the history then as they were.
template <class TStep>
void TListInput::Step(const TStep& Run) {
  try {
    if (!Run()) return;
    set_changed();  // an undo or redo changes the text as an edit does
  } catch (const std::bad_alloc&) {
    return ShowOutOfMemory();
  } catch (const EOutOfMemory&) {
    return ShowOutOfMemory();
  }
  ShowCaret();
  redraw();
}

// An undone or redone step changes the text as an edit does: changed().
void TListInput::Undo() {
  Step([this] { return Text_.History().Undo(Text_) && (set_changed(), true); });
}

void TListInput::Redo() {
  Step([this] { return Text_.History().Redo(Text_) && (set_changed(), true); });
}

namespace {

// A part of the list's view on a selection: read from the view a piece at a
// time, never made whole; the view does not change, whatever the box does next.
class TViewSource final : public TSelectionSource {
 public:
  TViewSource(std::shared_ptr<const TListText> View, uint64_t From, uint64_t Bytes)
      : View_(std::move(View)), From_(From), Bytes_(Bytes) {}
  size_t Size() const override { return static_cast<size_t>(Bytes_); }
  void Read(size_t From, size_t Length, char* Out) const override {
    View_->Read(From_ + From, From_ + From + Length, Out);
  }

 private:
  std::shared_ptr<const TListText> View_;
  uint64_t From_, Bytes_;
};

}  // namespace

bool TListInput::CopySelection(int Clipboard) {
  return CopyRange(std::min(Text_.Caret(), Text_.Anchor()), std::max(Text_.Caret(), Text_.Anchor()), Clipboard);
}

bool TListInput::CopyRange(uint64_t From, uint64_t To, int Clipboard) {
  try {
    // An unedited part of the list goes as the view's; a part with edits as a
    // copy of its own, for the table changes with the next edit.
    uint64_t ViewFrom = 0;
    if (Text_.Table().InView(From, To, ViewFrom))
      CopySource(std::make_shared<const TViewSource>(Text_.Table().View(), ViewFrom, To - From), Clipboard);
    else
      CopyText({Text_.Table().Text(From, To)}, Clipboard);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const EOutOfMemory&) {
    return false;
  }
}

void TListInput::Copy() {
  if (HasSelection() && !CopySelection(1)) ShowOutOfMemory();
}

void TListInput::Cut() {
  if (!HasSelection()) return;
  if (!CopySelection(1)) return ShowOutOfMemory();
  ReplaceSelection({}, TEditKind::Other);
}

void TListInput::Paste() { Receive(1); }

void TListInput::Receive(int Clipboard) {
  try {
    PasteSelection(*this, Clipboard);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  }
}

void TListInput::DeleteSelection() {
  if (HasSelection()) ReplaceSelection({}, TEditKind::Other);
}

// The caret at the start, as FLTK's input selects all.
void TListInput::SelectAll() { Select(Length(), 0); }

// FLTK's input's rule for the mouse: the caret at the pointer, the anchor
// kept (a drag, a Shift+click) or there too; after a double-click by words,
// after a triple-click the whole line, each grown from the anchor's side.
void TListInput::MouseSelect(uint64_t At, bool KeepAnchor) {
  const TPieceTable& T = Text_.Table();
  uint64_t Caret = At, Anchor = KeepAnchor ? Text_.Anchor() : At;
  const int Clicks = Fl::event_clicks();
  if (Clicks > 0) {
    if (Caret >= Anchor) {
      if (Caret == Anchor) {
        if (Caret < Length()) Caret = CharAfter(Caret);
        else Anchor = CharBefore(Anchor);
      }
      if (Clicks > 1) Caret = Length(), Anchor = 0;
      else Caret = MouseWordEnd(T, Caret), Anchor = MouseWordStart(T, Anchor);
    } else if (Clicks > 1) {
      Caret = 0, Anchor = Length();
    } else {
      Caret = MouseWordStart(T, Caret), Anchor = MouseWordEnd(T, Anchor);
    }
    // A click that selects no more than the box had is a single click again.
    const uint64_t Low = std::min(Text_.Caret(), Text_.Anchor()), High = std::max(Text_.Caret(), Text_.Anchor());
    if (!KeepAnchor && Anchor >= Low && Caret <= High) {
      Fl::event_clicks(0);
      Caret = Anchor = At;
    }
  }
  Select(Anchor, Caret);
}

// A drag of the selection out of the box: its text on the primary selection,
// which a drop takes, and FLTK's drag and drop; dropped into the box itself,
// the text moves, as in FLTK's input.
void TListInput::DragSelection() {
  const uint64_t From = std::min(Text_.Caret(), Text_.Anchor()), To = std::max(Text_.Caret(), Text_.Anchor());
  DragStart_ = NoDrag;
  try {
    // A drop reads the primary selection's own copy, in this program and out of it.
    CopyText({Text_.Table().Text(From, To)}, 0);
  } catch (const std::bad_alloc&) {
    return ShowOutOfMemory();
  } catch (const EOutOfMemory&) {
    return ShowOutOfMemory();
  }
  // What a drag over the box itself gives back when it leaves, for the
  // toolkit may not tell the box that the drag entered it.
  Drop_ = {};
  Drop_.SavedCaret = Text_.Caret(), Drop_.SavedAnchor = Text_.Anchor(), Drop_.SavedFocus = this;
  Dragging_ = true, DragFrom_ = From, DragTo_ = To;
  Fl_Widget_Tracker Alive(this);
  Fl::dnd();
  if (!Alive.exists()) return;
  Dragging_ = false;
  Drop_ = {};
}

bool TListInput::Key() {
  const int K = Fl::event_key();
  const int Mods = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
  const bool Shift = (Mods & FL_SHIFT) != 0, Ctrl = (Mods & FL_CTRL) != 0;
  const uint64_t Caret = Text_.Caret(), Anchor = Text_.Anchor();
  const uint64_t From = std::min(Caret, Anchor), To = std::max(Caret, Anchor);
  // A move from the caret: with Shift the selection grows from its anchor,
  // else it goes (a plain arrow moves from the caret, not from the
  // selection's edge, as FLTK's input does).
  auto Move = [&](uint64_t Where) { Select(Shift ? Anchor : Where, Where); };
  if ((Mods & (FL_ALT | FL_META)) != 0) return false;
  switch (K) {
    case FL_Left:
      Move(Ctrl ? WordStart(Text_.Table(), Caret) : CharBefore(Caret));
      return true;
    case FL_Right:
      Move(Ctrl ? WordEnd(Text_.Table(), Caret) : CharAfter(Caret));
      return true;
    case FL_Up:
    case FL_Down:
      // A one-line box has no line above or below: the keys stay in the box,
      // with Ctrl they go to its start or end, as in FLTK's input.
      if (Ctrl) Move(K == FL_Up ? 0 : Length());
      return true;
    case FL_Home: Move(0); return true;
    case FL_End: Move(Length()); return true;
    case FL_BackSpace:
      if (Ctrl) Edit(From != To ? From : WordStart(Text_.Table(), Caret), To, {}, TEditKind::Other);
      else if (From != To) DeleteSelection();
      else if (Caret > 0) Edit(CharBefore(Caret), Caret, {}, TEditKind::BackDelete);
      return true;
    case FL_Delete:
      if (Shift && From != To) Cut();
      else if (Ctrl) Edit(From, From != To ? To : WordEnd(Text_.Table(), Caret), {}, TEditKind::Other);
      else if (From != To) DeleteSelection();
      else if (Caret < Length()) Edit(Caret, CharAfter(Caret), {}, TEditKind::ForwardDelete);
      return true;
    case FL_Insert:
      if (Ctrl) Copy();
      else if (Shift) Paste();
      else return false;
      return true;
    case FL_Menu:
    case FL_F + 10:
      if ((K == FL_Menu && Mods != 0) || (K == FL_F + 10 && Mods != FL_SHIFT)) return false;
      {
        int X = x(), Y = y() + h();
        const TVisibleText Shown = VisibleText(Text_.Table(), Scroll_, TextWidth() + Offset_,
                                               [this](std::string_view S) { return Measure(S); });
        if (Caret >= Scroll_ && Caret <= Scroll_ + Shown.Text.size())
          X = std::clamp(TextLeft() - static_cast<int>(Offset_) +
                             static_cast<int>(Measure(std::string_view(Shown.Text).substr(0, Caret - Scroll_))),
                         x(), x() + w());
        ShowEditMenu(*this, X, Y, true);
      }
      return true;
    default: break;
  }
  if (Mods == FL_CTRL || Mods == (FL_CTRL | FL_SHIFT)) {
    if (K == 'h' && !Shift) {  // the other boxes' BackSpace
      if (From != To) DeleteSelection();
      else if (Caret > 0) Edit(CharBefore(Caret), Caret, {}, TEditKind::BackDelete);
    } else if ((K == 'i' || K == 'j' || K == 'l' || K == 'm') && !Shift) {
      // The control character itself, as FLTK's input types it (shown ^I, ^J, ...).
      const char Control = static_cast<char>(K - 'a' + 1);
      ReplaceSelection({&Control, 1}, TEditKind::Typing);
    } else if (K == 'z' && !Shift) Undo();
    else if ((K == 'z' && Shift) || (K == 'y' && !Shift)) Redo();
    else if (K == 'a' && !Shift) SelectAll();
    else if (K == 'c' && !Shift) Copy();
    else if (K == 'x' && !Shift) Cut();
    else if (K == 'v' && !Shift) Paste();
    else return false;
    return true;
  }
  int Del = 0;
  if (!Fl::compose(Del)) return false;
  // A typed character, as FLTK's input puts it (Del: bytes of a composed
  // sequence shown so far, which it replaces).
  if (Del != 0 || Fl::event_length() != 0) {
    const std::string_view Typed(Fl::event_text(), static_cast<size_t>(std::max(0, Fl::event_length())));
    if (Del != 0) Edit(Caret >= static_cast<uint64_t>(Del) ? Caret - static_cast<uint64_t>(Del) : 0, Caret, Typed, TEditKind::Typing);
    else ReplaceSelection(Typed, TEditKind::Typing);
  }
  return true;
}

int TListInput::handle(int Event) {
  switch (Event) {
    case FL_FOCUS:
      // Where the caret goes as the focus comes by a key, as in FLTK's input:
      // Tab selects the whole text, an arrow from before puts the caret at
      // the start, one from after at the end, Up or Down leaves the caret.
      switch (Fl::event_key()) {
        case FL_Tab: Select(0, Length()); break;
        case FL_Right: Select(0, 0); break;
        case FL_Left: Select(Length(), Length()); break;
        case FL_Up:
        case FL_Down: Select(Text_.Caret(), Text_.Caret()); break;  // the one line, the caret where it was
        default: break;
      }
      // The input method's window near the box until a draw puts it at the caret.
      fl_set_spot(Font_, Size_, x(), y(), w(), h(), window());
      redraw();
      return 1;
    case FL_UNFOCUS:
      if (active_r() && window() != nullptr) window()->cursor(FL_CURSOR_DEFAULT);
      fl_reset_spot();
      redraw();
      return 1;
    case FL_HIDE:
      fl_reset_spot();
      return Fl_Widget::handle(Event);
    case FL_ENTER:
    case FL_MOVE:
      if (window() != nullptr) window()->cursor(FL_CURSOR_INSERT);
      return 1;
    case FL_LEAVE:
      if (window() != nullptr) window()->cursor(FL_CURSOR_DEFAULT);
      return 1;
    case FL_PUSH: {
      const bool WasFocused = Fl::focus() == this;
      if (!WasFocused) take_focus();
      const int Button = Fl::event_button();
      if (Button == FL_RIGHT_MOUSE) {
        // As on desktops: the box takes the focus, keeps its selection and caret.
        ShowEditMenu(*this, Fl::event_x(), Fl::event_y(), false);
        return 1;
      }
      const uint64_t At = ByteAt(Fl::event_x());
      DragStart_ = NoDrag;
      const uint64_t From = std::min(Text_.Caret(), Text_.Anchor()), To = std::max(Text_.Caret(), Text_.Anchor());
      if (Fl::option(Fl::OPTION_DND_TEXT) && WasFocused && Fl::event_clicks() == 0 && Fl::event_state(FL_SHIFT) == 0 &&
          At >= From && At < To) {
        // A press in the selection may start a drag of it, as in FLTK's input
        // (with the middle button too, whose release pastes over it).
        DragStart_ = At;
        return 1;
      }
      // The middle button as the left, but that its release pastes the
      // primary selection there, as in FLTK's input.
      MouseSelect(At, Fl::event_state(FL_SHIFT) != 0);
      return 1;
    }
    case FL_DRAG:
      if (DragStart_ != NoDrag) {
        if (!Fl::event_is_click()) DragSelection();
        return 1;
      }
      if (Fl::event_state(FL_BUTTON1 | FL_BUTTON2) != 0) {
        const int X = Fl::event_x();
        // Past either edge the caret goes where the pointer is, and the view follows it.
        MouseSelect(ByteAt(X), true);
      }
      return 1;
    case FL_RELEASE:
      if (Fl::event_button() == FL_RIGHT_MOUSE) return 1;
      if (Fl::event_button() == FL_MIDDLE_MOUSE) {
        DragStart_ = NoDrag;
        Fl::event_is_click(0);  // no double-click from a paste
        Receive(0);
        return 1;
      }
      if (DragStart_ != NoDrag) {  // a click in the selection: the caret there
        const uint64_t At = std::exchange(DragStart_, NoDrag);
        Select(At, At);
        return 1;
      }
      // A selection dragged, or made by a double or triple click, goes on the
      // primary selection (not one that a Shift+click grew, as in FLTK's
      // input); without its memory the selection goes instead.
      if ((!Fl::event_is_click() || Fl::event_clicks() != 0) && HasSelection() && !CopySelection(0))
        Select(Text_.Caret(), Text_.Caret());
      return 1;
    case FL_KEYBOARD:
      if (Fl::focus() != this) return 0;
      // Any key hides the pointer over the box, as in the other boxes.
      if (active_r() && window() != nullptr && this == Fl::belowmouse()) window()->cursor(FL_CURSOR_NONE);
      return Key() ? 1 : 0;
    case FL_PASTE: {
      std::string_view Text;
      std::string Repaired;
      if (!PastedLine(Text, Repaired)) return 1;
      if (!Text.empty() || HasSelection()) ReplaceSelection(Text, TEditKind::Other);
      return 1;
    }
    case FL_DND_ENTER:
      // The drop shows as the caret under the pointer; the selection and the
      // focus come back when the drag leaves, as in FLTK's input.
      Fl::belowmouse(this);
      Drop_.SavedCaret = Text_.Caret(), Drop_.SavedAnchor = Text_.Anchor();
      Drop_.SavedFocus = Fl::focus();
      if (Drop_.SavedFocus != this) {
        Fl::focus(this);
        redraw();
      }
      [[fallthrough]];
    case FL_DND_DRAG: {
      const uint64_t At = ByteAt(Fl::event_x());
      Text_.Select(At, At);
      ShowCaret();
      redraw();
      return 1;
    }
    case FL_DND_LEAVE:
      Text_.Select(Drop_.SavedAnchor, Drop_.SavedCaret);
      ShowCaret();
      redraw();
      if (Drop_.SavedFocus != this) {
        Fl::focus(Drop_.SavedFocus);
        redraw();
      }
      return 1;
    case FL_DND_RELEASE: {
      take_focus();
      // The text follows as a paste, at the caret.
      uint64_t At = Text_.Caret();
      Drop_ = {};
      if (Dragging_) {
        // Dropped where it was dragged from: as FLTK's input moves it, the
        // dragged text goes first, and the drop point after it moves back by
        // as much (one inside it stays where it was).
        Edit(DragFrom_, DragTo_, {}, TEditKind::Other);
        if (At >= DragTo_) At -= DragTo_ - DragFrom_;
        At = std::min(At, Length());
        Text_.Select(At, At);
        Dragging_ = false;
      }
      return 1;
    }
    default:
      return Fl_Widget::handle(Event);
  }
}

}  // namespace forms
