// The list box: a one-line edit box of its own over a list's view and the
// user's edits (TListEditText), which draws, measures and copies only what it
// touches, so that a list of any length costs what is on screen.
#pragma once

#include <FL/Fl_Widget.H>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/list/ListEditText.h"
#include "platform/forms/fltk/EditActions.h"

namespace forms {

class TListInput : public Fl_Widget, public TEditActions {
 public:
  TListInput();

  // A text set by the program: the list's view, or any text; the caret at
  // the start, no history, as the other boxes start a text of the program's.
  void SetView(std::shared_ptr<const TListText> View);
  void SetText(std::string_view Text);

  const TListEditText& Content() const noexcept { return Text_; }
  TEditHistory& History() noexcept { return Text_.History(); }
  uint64_t Length() const noexcept { return Text_.Table().Length(); }
  uint64_t Caret() const noexcept { return Text_.Caret(); }
  uint64_t Anchor() const noexcept { return Text_.Anchor(); }
  uint64_t FirstShown() const noexcept { return Scroll_; }
  // The bytes the last draw read from the text.
  uint64_t DrawnBytes() const noexcept { return DrawnBytes_; }
  // Where the character at Byte is drawn, its left edge from the box's and its
  // width; false when it is not on screen. Measures what is on screen only.
  bool CharacterBox(uint64_t Byte, int& X, int& Width) const;
  // The byte a click at window x X puts the caret at.
  uint64_t ByteAtWindowX(int X) const { return ByteAt(X); }
  // Bytes [From, To) onto the clipboard (1) or the primary selection (0), an
  // unedited part of the list as the view's; false when its memory cannot be had.
  bool CopyRange(uint64_t From, uint64_t To, int Clipboard);

  Fl_Font textfont() const noexcept { return Font_; }
  void textfont(Fl_Font F) noexcept { Font_ = F; }
  Fl_Fontsize textsize() const noexcept { return Size_; }
  void textsize(Fl_Fontsize S) noexcept { Size_ = S; }
  Fl_Color textcolor() const noexcept { return TextColor_; }
  void textcolor(Fl_Color C) noexcept { TextColor_ = C; }

  // What the keys and the menu's items do.
  Fl_Widget& ActionsWidget() override { return *this; }
  bool Editable() const override { return true; }
  bool CanUndo() const override { return Text_.History().CanUndo(); }
  bool CanRedo() const override { return Text_.History().CanRedo(); }
  bool HasSelection() const noexcept override { return Text_.Caret() != Text_.Anchor(); }
  bool HasText() const noexcept override { return Length() > 0; }
  // The selection, the caret at Caret; the view scrolled to show the caret.
  void Select(uint64_t Anchor, uint64_t Caret);
  void Undo() override;
  void Redo() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void DeleteSelection() override;
  void SelectAll() override;
  // Text in place of the selection, as typing and a paste put it; "Out of
  // memory." with the box as it was when it cannot be had.
  void ReplaceSelection(std::string_view Text, TEditKind Kind);

  int handle(int Event) override;

 protected:
  void draw() override;

 private:
  double Measure(std::string_view Text) const;
  // The inner area's left edge and width, where the text goes.
  int TextLeft() const;
  int TextWidth() const;
  // Scrolls the view (its first byte and the pixels of it out of sight) as
  // FLTK's input scrolls its line, so that the caret is on screen.
  void ShowCaret();
  // The start of the character where Pixels are covered walking back from
  // To, and the width from there to To.
  uint64_t BackBy(uint64_t To, double Pixels, double& Width) const;
  // The byte under window x X (the caret's place for a click there).
  uint64_t ByteAt(int X) const;
  uint64_t CharBefore(uint64_t Byte) const;
  uint64_t CharAfter(uint64_t Byte) const;
  // The selection onto the clipboard (1) or the primary selection (0); false
  // when its memory cannot be had.
  bool CopySelection(int Clipboard);
  // A paste from the clipboard (1) or the primary selection (0).
  void Receive(int Clipboard);
  bool Key();
  // The selection a press or a drag at byte At makes (by words or the line
  // after a double or triple click).
  void MouseSelect(uint64_t At, bool KeepAnchor);
  // A drag of the selection out of the box (or within it) and its drop.
  void DragSelection();
  void Edit(uint64_t From, uint64_t To, std::string_view Text, TEditKind Kind);
  template <class TStep>
  void Step(const TStep& Run);

  TListEditText Text_;
  uint64_t Scroll_ = 0;  // the first byte shown
  double Offset_ = 0;    // the pixels of it left of the box's text area
  uint64_t DrawnBytes_ = 0;
  // A press in the selection, which a move makes a drag of it.
  static constexpr uint64_t NoDrag = UINT64_MAX;
  uint64_t DragStart_ = NoDrag;
  // A drag over the box: what comes back when it leaves.
  struct TDrop {
    uint64_t SavedCaret = 0, SavedAnchor = 0;
    Fl_Widget* SavedFocus = nullptr;
  };
  TDrop Drop_;
  // The selection being dragged out of the box, while it is.
  bool Dragging_ = false;
  uint64_t DragFrom_ = 0, DragTo_ = 0;
  Fl_Font Font_ = FL_HELVETICA;
  Fl_Fontsize Size_ = FL_NORMAL_SIZE;
  Fl_Color TextColor_ = FL_FOREGROUND_COLOR;
};

}  // namespace forms
