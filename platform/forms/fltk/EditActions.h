// What the context menu asks of an edit box and does with it, the same for the
// edit box on FLTK's input and for the list box of our own.
#pragma once

class Fl_Widget;

namespace forms {

class TEditActions {
 public:
  virtual Fl_Widget& ActionsWidget() = 0;  // the box the menu opens from
  virtual bool Editable() const = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual bool HasSelection() const = 0;
  virtual bool HasText() const = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void DeleteSelection() = 0;
  virtual void SelectAll() = 0;

 protected:
  ~TEditActions() = default;
};

// The context menu of an edit box (EditMenu.cpp), its top-left corner at X, Y
// (window coordinates); from the keyboard with its first item lit.
void ShowEditMenu(TEditActions& Box, int X, int Y, bool ByKeyboard);

}  // namespace forms
