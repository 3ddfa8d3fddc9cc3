// The undo and redo history of one edit box: steps, their joining and the memory bound.
#include "platform/forms/EditHistory.h"

#include <cstddef>
#include <utility>

namespace forms {

// Keeps the edits of a text as steps that undo and redo by swapping: what a step holds goes into
// the text, and what it replaces there is held instead. Record adds a step or lengthens the last
// one, and Done_ divides the steps that can be undone from those that can be redone. Bytes_ is
// corrected when a step's cost changes, and Trim then drops steps until the total fits the bound.
// By default a text does the swap through Slice and Put, slicing first because Put overwrites
// those bytes.
THeldText TEditText::Exchange(size_t Position, size_t Length, THeldText& Held, size_t From, size_t To) {
  THeldText Out(Slice(Position, Length));
  if (Held.IsPieces()) Put(Position, Length, Held.String(), From, To);
  else Put(Position, Length, Held.Bytes(), From, To);
  return Out;
}

void TEditHistory::Record(size_t Position, std::string Removed, size_t InsertedLength, TEditKind Kind) {
  Record(Position, THeldText(std::move(Removed)), InsertedLength, Kind);
}

void TEditHistory::Record(size_t Position, THeldText Removed, size_t InsertedLength, TEditKind Kind) {
  if (Removed.Size() == 0 && InsertedLength == 0) return;
  // An edit joins the last step only when no undone steps remain and no seal stands between.
  // Typing 2 bytes at 3 and then 1 at 5 joins, since 3 + 2 = 5, and leaves one step of length 3.
  const bool Joins = !Sealed_ && Done_ > 0 && Done_ == Steps_.size() && Steps_.back().Kind == Kind;
  Sealed_ = false;
  if (Joins) {
    TStep& Last = Steps_.back();
    const size_t Before = CostOf(Last);
    bool Joined = false;
    if (Kind == TEditKind::Typing && Removed.Size() == 0 && Position == Last.Position + Last.Length) {
      Last.Length += InsertedLength;
      Joined = true;
    } else if (Kind == TEditKind::BackDelete && InsertedLength == 0 && Position + Removed.Size() == Last.Position) {
      Joined = Last.Held.Prepend(std::move(Removed));
      if (Joined) Last.Position = Position;
    } else if (Kind == TEditKind::ForwardDelete && InsertedLength == 0 && Position == Last.Position) {
      Joined = Last.Held.Append(std::move(Removed));
    }
    if (Joined) {
      Bytes_ = Bytes_ - Before + CostOf(Last);
      Trim();
      return;
    }
  }
  // The undone steps were made for a text that this edit has now changed, so they go before the
  // new step is added.
  DropRedo(Steps_.size() - Done_);
  Steps_.push_back({Position, std::move(Removed), InsertedLength, Kind});
  ++Done_;
  Bytes_ += CostOf(Steps_.back());
  Trim();
}

void TEditHistory::Clear() noexcept {
  Steps_.clear();
  Done_ = 0;
  Bytes_ = 0;
  Sealed_ = false;
}

bool TEditHistory::Undo(TEditText& Text) {
  if (!CanUndo()) return false;
  if (!Exchange(Steps_[Done_ - 1], Text, true)) return false;
  --Done_;
  // The swap can make a step dearer: undoing typed text moves that text into the history. Done_ is
  // moved first so that Trim sees the step on its new side.
  Trim();
  return true;
}

bool TEditHistory::Redo(TEditText& Text) {
  if (!CanRedo()) return false;
  if (!Exchange(Steps_[Done_], Text, false)) return false;
  ++Done_;
  Trim();
  return true;
}

void TEditHistory::SetBound(size_t Bytes) {
  Bound_ = Bytes;
  Trim();
}

bool TEditHistory::Exchange(TStep& Step, TEditText& Text, bool Undoing) {
  // An edit made after an undo or redo must not grow the step just exchanged.
  Sealed_ = true;
  if (Step.Position > Text.Size() || Step.Length > Text.Size() - Step.Position) {
    Clear();  // the text is not the one the history was made on: nothing to go back to
    return false;
  }
  const size_t HeldSize = Step.Held.Size();
  const size_t End = Step.Position + HeldSize;
  const size_t Before = CostOf(Step);
  // An undo shows what came back selected; a redo leaves the caret after it.
  THeldText Out = Text.Exchange(Step.Position, Step.Length, Step.Held, Undoing ? Step.Position : End, End);
  Step.Length = HeldSize;
  Step.Held = std::move(Out);
  Bytes_ = Bytes_ - Before + CostOf(Step);
  return true;
}

void TEditHistory::Trim() noexcept {
  if (Bytes_ <= Bound_) return;
  // A step larger than the bound by itself cannot be kept, nor the steps that
  // can only be reached through it; the others stay.
  for (size_t I = Done_; I < Steps_.size(); ++I)
    if (CostOf(Steps_[I]) > Bound_) {
      DropRedo(Steps_.size() - I);
      break;
    }
  for (size_t I = Done_; I-- > 0;)
    if (CostOf(Steps_[I]) > Bound_) {
      DropUndo(I + 1);
      break;
    }
  while (Bytes_ > Bound_ && !Steps_.empty()) {
    if (Done_ > 0) DropUndo(1);
    else DropRedo(1);
  }
}

void TEditHistory::DropUndo(size_t Count) noexcept {
  for (size_t I = 0; I < Count; ++I) Bytes_ -= CostOf(Steps_[I]);
  Steps_.erase(Steps_.begin(), Steps_.begin() + static_cast<std::ptrdiff_t>(Count));
  Done_ -= Count;
}

void TEditHistory::DropRedo(size_t Count) noexcept {
  for (size_t I = Steps_.size() - Count; I < Steps_.size(); ++I) Bytes_ -= CostOf(Steps_[I]);
  Steps_.erase(Steps_.end() - static_cast<std::ptrdiff_t>(Count), Steps_.end());
}

}  // namespace forms
