// The edit history on a plain text: steps and their joining, undo and redo back
// and forth, a new edit dropping what was undone, and the memory bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/EditHistory.h"

namespace {

using forms::TEditHistory;
using forms::TEditKind;

// A text that edits record themselves into a history, as the edit box does.
class TText final : public forms::TEditText {
 public:
  std::string S;
  size_t From = 0, To = 0;
  TEditHistory H;
  size_t Size() const override { return S.size(); }
  std::string Slice(size_t P, size_t L) const override { return S.substr(P, L); }
  void Put(size_t P, size_t L, std::string_view T, size_t F, size_t E) override {
    S.replace(P, L, T);
    From = F, To = E;
  }
  void Edit(size_t P, size_t L, const std::string& T, TEditKind K = TEditKind::Other) {
    std::string Removed = S.substr(P, L);
    S.replace(P, L, T);
    H.Record(P, std::move(Removed), T.size(), K);
  }
  void Type(const std::string& T) {
    for (char C : T) Edit(S.size(), 0, std::string(1, C), TEditKind::Typing);
  }
  // The texts that undo after undo shows, until there is nothing more.
  std::vector<std::string> UndoAll() {
    std::vector<std::string> Seen;
    while (H.Undo(*this)) Seen.push_back(S);
    return Seen;
  }
};

}  // namespace

TEST(EditHistory, RunsJoinAndEverythingElseIsAStepOfItsOwn) {
  TText T;
  T.Type("12 34");                                 // one run
  T.Edit(5, 0, "abc");                             // a paste
  T.Edit(3, 5, "");                                // a selection deleted
  T.Edit(2, 1, "", TEditKind::BackDelete);         // Backspace, twice: one run
  T.Edit(1, 1, "", TEditKind::BackDelete);
  T.Edit(0, 1, "", TEditKind::ForwardDelete);      // Delete, on a new kind: a new step
  EXPECT_EQ(T.S, "");
  EXPECT_EQ(T.UndoAll(), (std::vector<std::string>{"1", "12 ", "12 34abc", "12 34", ""}));
  std::vector<std::string> Redone;
  while (T.H.Redo(T)) Redone.push_back(T.S);
  EXPECT_EQ(Redone, (std::vector<std::string>{"12 34", "12 34abc", "12 ", "1", ""}));
}

TEST(EditHistory, ASealOrAGapEndsARun) {
  TText T;
  T.Type("12");
  T.H.Seal();  // the caret moved away and back
  T.Type("3");
  T.Edit(0, 0, "9", TEditKind::Typing);  // typed elsewhere
  EXPECT_EQ(T.UndoAll(), (std::vector<std::string>{"123", "12", ""}));
}

TEST(EditHistory, UndoSelectsWhatCameBackAndRedoPutsTheCaretAfterIt) {
  TText T;
  T.S = "12 34";
  T.Edit(1, 3, "x");
  ASSERT_TRUE(T.H.Undo(T));
  EXPECT_EQ(T.S, "12 34");
  EXPECT_EQ(T.From, 1u);
  EXPECT_EQ(T.To, 4u);
  ASSERT_TRUE(T.H.Redo(T));
  EXPECT_EQ(T.S, "1x4");
  EXPECT_EQ(T.From, 2u);
  EXPECT_EQ(T.To, 2u);
}

TEST(EditHistory, AnEditAfterUndoDropsWhatWasUndone) {
  TText T;
  T.Type("1");
  T.Edit(1, 0, "2");
  ASSERT_TRUE(T.H.Undo(T));
  T.Edit(1, 0, "3");
  EXPECT_FALSE(T.H.CanRedo());
  EXPECT_EQ(T.UndoAll(), (std::vector<std::string>{"1", ""}));
}

TEST(EditHistory, ClearForgetsEverything) {
  TText T;
  T.Type("12");
  T.H.Clear();
  EXPECT_FALSE(T.H.CanUndo());
  EXPECT_EQ(T.H.Bytes(), 0u);
  EXPECT_FALSE(T.H.Undo(T));
  EXPECT_EQ(T.S, "12");
}

TEST(EditHistory, AHistoryThatNoLongerFitsTheTextIsDroppedNotApplied) {
  TText T;
  T.S = "12345";
  T.Edit(4, 1, "");
  T.S = "1";  // changed behind the history's back
  EXPECT_FALSE(T.H.Undo(T));
  EXPECT_EQ(T.S, "1");
  EXPECT_FALSE(T.H.CanUndo());
}

TEST(EditHistory, TheMemoryBoundDropsTheOldestStepsFirst) {
  constexpr size_t Bound = 1 << 20, Piece = 300 << 10;
  TText T;
  T.H.SetBound(Bound);
  // Ten times: everything selected and a new piece pasted over it.
  std::vector<std::string> Texts = {""};
  for (char C = 'a'; C < 'a' + 10; ++C) {
    T.Edit(0, T.S.size(), std::string(Piece, C));
    Texts.push_back(T.S);
    EXPECT_LE(T.H.Bytes(), Bound);
  }
  // The newest steps are kept, as many as the bound holds.
  const std::vector<std::string> Undone = T.UndoAll();
  ASSERT_GE(Undone.size(), 2u);
  ASSERT_LT(Undone.size(), 10u);
  for (size_t I = 0; I < Undone.size(); ++I) EXPECT_TRUE(Undone[I] == Texts[Texts.size() - 2 - I]) << I;
  EXPECT_LE(T.H.Bytes(), Bound);

  // An undo that goes over the bound while there are steps to redo: the oldest
  // undo step goes first, and only then the redo step furthest from the text.
  // Three pastes hold little until undone; undone, each holds its piece.
  constexpr size_t Paste = 400 << 10;
  TText U;
  U.H.SetBound(Bound);
  U.Type("ab");
  for (const char C : {'x', 'y', 'z'}) U.Edit(U.S.size(), 0, std::string(Paste, C));
  for (int I = 0; I < 3; ++I) ASSERT_TRUE(U.H.Undo(U)) << I;
  EXPECT_EQ(U.S, "ab");
  EXPECT_LE(U.H.Bytes(), Bound);
  EXPECT_FALSE(U.H.CanUndo()) << "the typing, the oldest step, is gone";
  ASSERT_TRUE(U.H.Redo(U));
  EXPECT_TRUE(U.S == "ab" + std::string(Paste, 'x'));
  ASSERT_TRUE(U.H.Redo(U));
  EXPECT_TRUE(U.S == "ab" + std::string(Paste, 'x') + std::string(Paste, 'y'));
  EXPECT_FALSE(U.H.Redo(U)) << "the last paste, furthest from the text, is gone";
}

TEST(EditHistory, APasteLargerThanTheBoundLeavesAtMostTheBound) {
  constexpr size_t Bound = 1 << 20;
  TText T;
  T.H.SetBound(Bound);
  T.Type("ab");
  T.Edit(2, 0, std::string(3 * Bound, 'x'));  // what it took out is small: it can be undone
  EXPECT_LE(T.H.Bytes(), Bound);
  ASSERT_TRUE(T.H.Undo(T));
  EXPECT_EQ(T.S, "ab");
  // Redoing it would hold the paste itself: more than the bound, so it is gone.
  EXPECT_LE(T.H.Bytes(), Bound);
  EXPECT_FALSE(T.H.Redo(T));
  EXPECT_TRUE(T.H.Undo(T));  // the typing before it is still there
  EXPECT_EQ(T.S, "");

  // A step that takes out more than the bound cannot be kept at all.
  T.S = std::string(3 * Bound, 'y');
  T.H.Clear();
  T.Type("1");
  T.Edit(0, T.S.size(), "2");
  EXPECT_LE(T.H.Bytes(), Bound);
  EXPECT_FALSE(T.H.CanUndo());
}
