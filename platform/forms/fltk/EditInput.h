// The edit box's editing beyond FLTK's input: every change of the text through one
// place into the undo history, undo and redo, and the context menu.
#pragma once

#include <FL/Fl_Input.H>

#include <string>
#include <string_view>

#include "platform/forms/EditHistory.h"
#include "platform/forms/fltk/EditActions.h"

namespace forms {

class TEditInput : public Fl_Input, public TEditActions, private TEditText {
 public:
  TEditInput();
  int handle(int Event) override;

  // Replaces the bytes From..To by Length bytes of Text, recorded in the
  // history as an edit of that kind: the one way the user's edits reach the text.
  int Replace(int From, int To, const char* Text, int Length, TEditKind Kind = TEditKind::Other);
  // A text set by the program starts a new history.
  void ForgetHistory() noexcept { History_.Clear(); }
  TEditHistory& History() noexcept { return History_; }

  // What the shortcuts and the menu's items do.
  Fl_Widget& ActionsWidget() override { return *this; }
  bool Editable() const override { return readonly() == 0; }
  bool CanUndo() const override { return History_.CanUndo(); }
  bool CanRedo() const override { return History_.CanRedo(); }
  bool HasSelection() const override { return position() != mark(); }
  bool HasText() const override { return size() > 0; }
  void Undo() override;
  void Redo() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void DeleteSelection() override;
  void SelectAll() override;

  // Opens the context menu with its top-left corner at X, Y (window coordinates);
  // from the keyboard with its first item lit, as desktop menus open.
  void OpenMenu(int X, int Y, bool ByKeyboard);
  // Where the menu opens from the keyboard: under the caret, in window coordinates.
  void CaretPoint(int& X, int& Y);

 private:
  // TEditText, for the history's undo and redo.
  size_t Size() const override { return static_cast<size_t>(size()); }
  std::string Slice(size_t Position, size_t Length) const override;
  void Put(size_t Position, size_t Length, std::string_view Text, size_t From, size_t To) override;

  // A key the box handles itself; false leaves it to FLTK.
  bool Key(int& Done);
  // FLTK's own handling: a change it makes past Replace starts a new history,
  // since the history cannot know what it was.
  int Unrouted(int Event);
  // Ctrl+BackSpace and Ctrl+Delete: FLTK's word deletion, recorded from what
  // it took out of the one side of the caret.
  int DeleteWord(int Event, bool Left);

  TEditHistory History_;
  // Counts the changes made through Replace and the history, so that a change
  // FLTK made on its own is told apart; changed() keeps FLTK's meaning.
  unsigned long Routed_ = 0;
};

}  // namespace forms
