// The text of a list box as its edits and its undo history see it: a piece
// table with the caret and the selection, whose edits are recorded as pieces,
// so that no edit, undo or redo copies the text it takes out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/EditHistory.h"
#include "platform/forms/list/PieceTable.h"

namespace forms {

class TListEditText final : public TEditText {
 public:
  TListEditText() = default;

  const TPieceTable& Table() const noexcept { return Table_; }
  TEditHistory& History() noexcept { return History_; }
  const TEditHistory& History() const noexcept { return History_; }
  size_t Caret() const noexcept { return Caret_; }
  size_t Anchor() const noexcept { return Anchor_; }  // the selection's other end

  // A text set by the program (the list's view, or any text) starts anew:
  // caret at the end, no history.
  void SetView(std::shared_ptr<const TListText> View);
  void SetText(std::string_view Text);

  // The user's edit: Text in place of Length bytes at Position, recorded as an
  // edit of Kind; the caret after it. EOutOfMemory with nothing changed.
  void Edit(size_t Position, size_t Length, std::string_view Text, TEditKind Kind);
  void Select(size_t Anchor, size_t Caret) noexcept;

  // TEditText, for the history.
  size_t Size() const override { return static_cast<size_t>(Table_.Length()); }
  std::string Slice(size_t Position, size_t Length) const override { return Table_.Text(Position, Position + Length); }
  void Put(size_t Position, size_t Length, std::string_view Text, size_t From, size_t To) override;
  THeldText Exchange(size_t Position, size_t Length, THeldText& Held, size_t From, size_t To) override;

 private:
  // Text pasted and then undone, or held by steps the history's bound has
  // dropped, stays in the added text until that is rewritten: whenever it has
  // doubled since the last look, it is rewritten when less than half is live,
  // so that its memory stays within about twice what the table and the history
  // show, at an amortized cost of a copy per added byte.
  void Collect();
  uint64_t Looked_ = 0;  // the added text's size at the last look

  TPieceTable Table_;
  TEditHistory History_;
  size_t Caret_ = 0, Anchor_ = 0;
};

}  // namespace forms
