// A list box's text for its edits and history: edits and undo steps as pieces.
#include "platform/forms/list/ListEditText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace forms {

// Keeps a table, its caret and its history in step. Setting a text builds the new table before
// touching anything, so a failure leaves the old state. Edit then moves the pieces it removes into
// the history, and Exchange hands back what it took out, so a step can be reversed.
void TListEditText::SetView(std::shared_ptr<const TListText> View) {
  TPieceTable Table(std::move(View));
  Table_ = std::move(Table);
  History_.Clear();
  Looked_ = 0;
  Caret_ = Anchor_ = Size();
}

void TListEditText::SetText(std::string_view Text) {
  TPieceTable Table(Text);
  Table_ = std::move(Table);
  History_.Clear();
  Looked_ = 0;
  Caret_ = Anchor_ = Size();
}

void TListEditText::Edit(size_t Position, size_t Length, std::string_view Text, TEditKind Kind) {
  TPieces Removed = Table_.Replace(Position, Length, Text);
  History_.Record(Position, THeldText(std::move(Removed)), Text.size(), Kind);
  Caret_ = Anchor_ = Position + Text.size();
  Collect();
}

void TListEditText::Collect() {
  constexpr uint64_t Least = uint64_t{1} << 20;  // a small store is never worth it
  const uint64_t Size = Table_.AddedBytes();
  if (Size < Least || Size < 2 * Looked_) return;
  std::vector<TPieces*> Held;
  History_.ForEachHeld([&](THeldText& H) {
    // Held pieces point into the added text too: CompactAdded must move their offsets along with
    // the table's.
    if (H.IsPieces()) Held.push_back(&H.Pieces());
  });
  // With 6 MiB added and 2 MiB live, 4 < 6 rewrites it and the next look comes at 4 MiB; with 3
  // MiB live it stays until 12.
  if (2 * Table_.LiveAddedBytes(Held) < Size) Table_.CompactAdded(Held);
  Looked_ = Table_.AddedBytes();
}

void TListEditText::Select(size_t Anchor, size_t Caret) noexcept {
  Anchor_ = std::min(Anchor, Size());
  Caret_ = std::min(Caret, Size());
}

void TListEditText::Put(size_t Position, size_t Length, std::string_view Text, size_t From, size_t To) {
  Table_.Replace(Position, Length, Text);
  Select(From, To);
}

THeldText TListEditText::Exchange(size_t Position, size_t Length, THeldText& Held, size_t From, size_t To) {
  TPieces Out = Held.IsPieces() ? Table_.Put(Position, Length, std::move(Held.Pieces()))
                                : Table_.Replace(Position, Length, Held.Bytes());
  Select(From, To);
  return THeldText(std::move(Out));
}

}  // namespace forms
