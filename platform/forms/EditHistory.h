// The undo and redo history of one edit box, bounded in memory; plain C++ that
// works on any text through TEditText, so that it is tested without a display.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/forms/list/HeldText.h"

namespace forms {

// The text a history works on.
class TEditText {
 public:
  virtual size_t Size() const = 0;
  virtual std::string Slice(size_t Position, size_t Length) const = 0;
  // Puts Text in place of Length bytes at Position, the caret after it, and
  // the selection from From to To.
  virtual void Put(size_t Position, size_t Length, std::string_view Text, size_t From, size_t To) = 0;
  // Puts Held in place of Length bytes at Position as Put does and returns
  // what was there, held as this text holds it; on an exception Held and the
  // text are as they were. By default through Slice and Put; a text of pieces
  // exchanges pieces and copies nothing.
  virtual THeldText Exchange(size_t Position, size_t Length, THeldText& Held, size_t From, size_t To);

 protected:
  ~TEditText() = default;
};

// How an edit joins the one before it: a typed run is one step, and so is a
// run of single characters removed by Backspace or by Delete; a paste, a cut,
// the removal of a selection and anything else are steps of their own.
enum class TEditKind { Typing, BackDelete, ForwardDelete, Other };

class TEditHistory {
 public:
  static constexpr size_t DefaultBound = size_t{64} << 20;

  // Records that Removed (the bytes that were at Position) has just been
  // replaced by InsertedLength bytes.
  void Record(size_t Position, std::string Removed, size_t InsertedLength, TEditKind Kind);
  // The same with what was removed held as pieces (or as bytes).
  void Record(size_t Position, THeldText Removed, size_t InsertedLength, TEditKind Kind);
  // The next edit starts a step of its own (the caret moved, for example).
  void Seal() noexcept { Sealed_ = true; }
  // Forgets every step: the text was set anew.
  void Clear() noexcept;

  bool CanUndo() const noexcept { return Done_ > 0; }
  bool CanRedo() const noexcept { return Done_ < Steps_.size(); }
  // Undoes (redoes) the last step (the last undone one) on Text; false when
  // there is none.
  bool Undo(TEditText& Text);
  bool Redo(TEditText& Text);

  // The bytes the history holds, kept at most at the bound: a step larger than
  // the bound goes with the steps beyond it, then the oldest steps go first,
  // then the undone ones furthest from the text as it is.
  size_t Bytes() const noexcept { return Bytes_; }
  // Calls Visit(THeldText&) for what every step holds (for a text that moves
  // its own storage; the held text must keep its size).
  template <class TVisit>
  void ForEachHeld(const TVisit& Visit) {
    for (TStep& Step : Steps_) Visit(Step.Held);
  }
  size_t Bound() const noexcept { return Bound_; }
  void SetBound(size_t Bytes);

 private:
  // A step holds the text it took out of the box and the length of the text
  // it left there; undoing and redoing it both exchange the two.
  struct TStep {
    size_t Position;
    THeldText Held;
    size_t Length;
    TEditKind Kind;
  };
  static size_t CostOf(const TStep& Step) noexcept { return sizeof(TStep) + Step.Held.Cost(); }
  // False (and the history cleared) when the step does not fit the text.
  bool Exchange(TStep& Step, TEditText& Text, bool Undoing);
  void Trim() noexcept;
  void DropUndo(size_t Count) noexcept;  // the oldest
  void DropRedo(size_t Count) noexcept;  // the furthest from the text as it is

  std::deque<TStep> Steps_;
  size_t Done_ = 0;  // Steps_[0, Done_) can be undone, the rest redone
  size_t Bytes_ = 0;
  size_t Bound_ = DefaultBound;
  bool Sealed_ = false;
};

}  // namespace forms
