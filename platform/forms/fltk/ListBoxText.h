// The list box's text as the accessibility layer reads and drives it: the
// piece table's offsets and reads, the box's caret, selection and drawing.
#pragma once

#include "platform/forms/fltk/Accessibility.h"
#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/fltk/ListInput.h"

namespace forms {

// Forwards calls to the box and keeps no text or position of its own, so an answer holds only
// until the next edit or scroll.
class TListBoxText final : public Accessibility::TTextBox {
 public:
  explicit TListBoxText(TListInput& Box) : Box_(Box) {}

  uint64_t Length() const override { return Box_.Length(); }
  uint64_t Chars() const override { return Box_.Content().Table().Chars(); }
  uint64_t CharOf(uint64_t Byte) const override { return Box_.Content().Table().CharOf(Byte); }
  uint64_t ByteOf(uint64_t Char) const override { return Box_.Content().Table().ByteOf(Char); }
  void Read(uint64_t From, uint64_t To, char* Out) const override { Box_.Content().Table().Read(From, To, Out); }
  uint64_t Caret() const override { return Box_.Caret(); }
  uint64_t Anchor() const override { return Box_.Anchor(); }
  // Also ends the typing run in the undo history and scrolls the caret into view.
  void Select(uint64_t Anchor, uint64_t Caret) override { Box_.Select(Anchor, Caret); }
  bool Editable() const override { return Box_.Editable(); }
  Accessibility::TTextStyle Style() const override { return {Box_.textfont(), Box_.textcolor()}; }
  bool CharacterBox(uint64_t Byte, int& X, int& Width) const override { return Box_.CharacterBox(Byte, X, Width); }
  // X counts from the box's left edge, as in CharacterBox, but the box expects a window x: with
  // the box at 100, 5 becomes 105.
  uint64_t ByteAtX(int X) const override { return Box_.ByteAtWindowX(Box_.x() + X); }
  void Copy(uint64_t From, uint64_t To) override {
    // An empty or reversed range leaves the clipboard as it was.
    if (From < To && !Box_.CopyRange(From, To, 1)) ShowOutOfMemory();
  }

 private:
  // Not owned: the box must outlive this object.
  TListInput& Box_;
};

}  // namespace forms
