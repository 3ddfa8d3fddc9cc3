// The edit history over a list box's pieces against the same history over a
// plain string (the path every other box takes): the same texts, selections
// and steps under random edits, undos and redos; and an undo of a huge
// deletion that holds pieces, not the text.
#include "platform/forms/list/ListEditText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/forms/ListFixture.h"

namespace {

using forms::TEditKind;

// A box's text as a plain string, as the history has always worked on it.
class TPlainText final : public forms::TEditText {
 public:
  std::string Text;
  size_t From = 0, To = 0;
  size_t Size() const override { return Text.size(); }
  std::string Slice(size_t Position, size_t Length) const override { return Text.substr(Position, Length); }
  void Put(size_t Position, size_t Length, std::string_view New, size_t F, size_t T) override {
    Text.replace(Position, Length, New);
    From = F;
    To = T;
  }
};

TEST(ListEditText, HistoryOverPiecesDoesWhatHistoryOverAStringDoes) {
  for (const uint32_t Seed : {20261225u, 5u}) {
    std::mt19937_64 G(Seed);
    const auto Values = forms_test::SomeValues(2000, Seed);
    forms::TListEditText List;
    List.SetView(forms_test::ViewOf(" ", Values, 16));
    TPlainText Plain;
    Plain.Text = forms_test::PlainList(" ", Values);
    forms::TEditHistory PlainHistory;
    size_t Caret = Plain.Text.size() / 2;
    for (int Step = 0; Step < 2000; ++Step) {
      SCOPED_TRACE("seed " + std::to_string(Seed) + ", step " + std::to_string(Step));
      const unsigned What = G() % 12;
      const size_t Size = Plain.Text.size();
      size_t Position = Caret, Length = 0;
      std::string Text;
      TEditKind Kind = TEditKind::Other;
      if (What < 4) {  // typing
        Text = What == 0 ? "\xC3\xA9" : "3";
        Kind = TEditKind::Typing;
      } else if (What < 6 && Caret > 0) {  // Backspace (ASCII before the caret, or the é)
        Length = Plain.Text[Caret - 1] & 0x80 ? 2 : 1;
        Position = Caret - Length;
        Kind = TEditKind::BackDelete;
      } else if (What < 7 && Caret < Size) {  // Delete
        Length = Plain.Text[Caret] & 0x80 ? 2 : 1;
        Kind = TEditKind::ForwardDelete;
      } else if (What < 8) {  // a paste over a selection, or a cut
        Position = G() % (Size + 1);
        while (Position < Size && (Plain.Text[Position] & 0xC0) == 0x80) ++Position;
        Length = std::min<size_t>(G() % 50, Size - Position);
        while (Position + Length < Size && (Plain.Text[Position + Length] & 0xC0) == 0x80) ++Length;
        Text = G() % 2 ? "  12  7" : "";
      } else if (What < 10) {
        ASSERT_EQ(List.History().Undo(List), PlainHistory.Undo(Plain));
        Caret = Plain.To;
        ASSERT_EQ(List.Table().Text(), Plain.Text);
        ASSERT_EQ(List.Anchor(), Plain.From);
        ASSERT_EQ(List.Caret(), Plain.To);
        continue;
      } else if (What < 11) {
        ASSERT_EQ(List.History().Redo(List), PlainHistory.Redo(Plain));
        Caret = Plain.To;
        ASSERT_EQ(List.Table().Text(), Plain.Text);
        continue;
      } else {  // the caret moves: the next edit starts a step
        Caret = G() % (Size + 1);
        while (Caret < Size && (Plain.Text[Caret] & 0xC0) == 0x80) ++Caret;
        List.History().Seal();
        PlainHistory.Seal();
        continue;
      }
      List.Edit(Position, Length, Text, Kind);
      PlainHistory.Record(Position, Plain.Text.substr(Position, Length), Text.size(), Kind);
      Plain.Text.replace(Position, Length, Text);
      Caret = Position + Text.size();
      ASSERT_EQ(List.Table().Text(), Plain.Text);
      ASSERT_EQ(List.History().CanUndo(), PlainHistory.CanUndo());
      ASSERT_EQ(List.History().CanRedo(), PlainHistory.CanRedo());
    }
  }
}

TEST(ListEditText, UndoingTheDeletionOfAHugeListCopiesNoneOfIt) {
  const auto View = forms_test::ViewOf(" ", forms_test::SomeValues(1000000, 2), 8192);
  forms::TListEditText List;
  List.SetView(View);
  const size_t Length = List.Size();
  List.Edit(0, Length, "", TEditKind::Other);
  EXPECT_EQ(List.Size(), 0u);
  EXPECT_LT(List.History().Bytes(), 1024u) << "the step holds a piece, not 3.9 MB";
  const size_t Memory = List.Table().MemoryBytes();
  ASSERT_TRUE(List.History().Undo(List));
  EXPECT_EQ(List.Size(), Length);
  EXPECT_EQ(List.Table().Text(Length - 100, Length), View->Text(Length - 100, Length));
  EXPECT_EQ(List.Anchor(), 0u);
  EXPECT_EQ(List.Caret(), Length) << "what came back, selected";
  EXPECT_LT(List.History().Bytes(), 1024u);
  EXPECT_LE(List.Table().MemoryBytes(), Memory + 1024) << "nothing copied into the table either";
  ASSERT_TRUE(List.History().Redo(List));
  EXPECT_EQ(List.Size(), 0u);
  // The same deletion run by Delete key presses, joined into one step of pieces.
  List.SetView(View);
  for (int K = 0; K < 1000; ++K) List.Edit(5000, 3, "", TEditKind::ForwardDelete);
  EXPECT_LT(List.History().Bytes(), 1024u) << "the deleted run is one piece of the view";
  ASSERT_TRUE(List.History().Undo(List));
  EXPECT_EQ(List.Table().Text(), View->Text(0, View->Length()));
  EXPECT_FALSE(List.History().CanUndo()) << "one step";
  EXPECT_EQ(List.Table().PieceCount(), 1u) << "the view whole again, in one piece";
}

}  // namespace

namespace {

// Pastes undone again and again leave their text behind in the added store;
// it is rewritten with what the box and its history still show, and the
// history still redoes the last one.
TEST(ListEditText, PastesUndoneAgainAndAgainDoNotPileUp) {
  forms::TListEditText List;
  List.SetView(forms_test::ViewOf(" ", forms_test::SomeValues(10000, 8)));
  List.Edit(5, 0, "kept", TEditKind::Typing);
  const std::string Before = List.Table().Text();
  std::string Paste;
  for (int Round = 0; Round < 12; ++Round) {
    Paste.assign(size_t{2} << 20, static_cast<char>('a' + Round));
    List.Edit(100, 0, Paste, TEditKind::Other);
    ASSERT_TRUE(List.History().Undo(List));
    ASSERT_EQ(List.Table().Text(), Before) << "round " << Round;
  }
  EXPECT_LT(List.Table().AddedBytes(), uint64_t{9} << 20) << "not the 24 MiB of twelve pastes";
  ASSERT_TRUE(List.History().Redo(List));
  EXPECT_EQ(List.Table().Text(100, 100 + Paste.size()), Paste) << "the last paste, redone from the rewritten store";
  ASSERT_TRUE(List.History().Undo(List));
  ASSERT_TRUE(List.History().Undo(List));
  EXPECT_EQ(List.Table().Text(), forms_test::PlainList(" ", forms_test::SomeValues(10000, 8)));
}

}  // namespace
