// The piece table against a plain string under random edits (typing, deletion,
// pastes of any UTF-8, pieces put back as undo does), every read and offset
// (bytes, characters, UTF-16 units) compared; a failure prints the seed and
// the step.
#include "platform/forms/list/PieceTable.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/forms/ListFixture.h"

namespace {

using forms::TPieces;
using forms::TPieceTable;

bool Continues(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

uint64_t PlainCharOf(const std::string& S, uint64_t Byte) {
  uint64_t Chars = 0;
  for (uint64_t I = 0; I < Byte; ++I) Chars += !Continues(S[I]);
  return Chars;
}

uint64_t PlainByteOf(const std::string& S, uint64_t Char) {
  for (uint64_t I = 0; I < S.size(); ++I)
    if (!Continues(S[I]) && Char-- == 0) return I;
  return S.size();
}

// UTF-16 units the plain way: two for a four-byte sequence.
uint64_t UnitsOf(char C) { return Continues(C) ? 0 : static_cast<unsigned char>(C) >= 0xF0 ? 2 : 1; }
uint64_t PlainUnitOf(const std::string& S, uint64_t Byte) {
  uint64_t Units = 0;
  for (uint64_t I = 0; I < Byte; ++I) Units += UnitsOf(S[I]);
  return Units;
}
uint64_t PlainByteOfUnit(const std::string& S, uint64_t Unit) {
  uint64_t Units = 0;
  for (uint64_t I = 0; I < S.size(); ++I) {
    if (Continues(S[I])) continue;
    if (Units + UnitsOf(S[I]) > Unit) return I;  // a unit inside a pair: its character's start
    Units += UnitsOf(S[I]);
  }
  return S.size();
}

// A character boundary of S near a random byte.
uint64_t Boundary(const std::string& S, std::mt19937_64& G) {
  uint64_t B = S.empty() ? 0 : G() % (S.size() + 1);
  while (B < S.size() && Continues(S[B])) ++B;
  return B;
}

std::string SomeText(std::mt19937_64& G) {
  static const char* const Pieces[] = {"7", " ", "  42", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "ab", "\t"};
  std::string Out;
  const int N = G() % 8 == 0 ? 400 : static_cast<int>(G() % 4) + 1;
  for (int I = 0; I < N; ++I) Out += Pieces[G() % std::size(Pieces)];
  return Out;
}

void ExpectSame(const TPieceTable& T, const std::string& S, std::mt19937_64& G) {
  ASSERT_EQ(T.Length(), S.size());
  ASSERT_EQ(T.Chars(), PlainCharOf(S, S.size()));
  ASSERT_EQ(T.Units(), PlainUnitOf(S, S.size()));
  for (int K = 0; K < 5; ++K) {
    const uint64_t From = S.empty() ? 0 : G() % (S.size() + 1);
    const uint64_t To = From + G() % (std::min<uint64_t>(S.size() - From, 300) + 1);
    ASSERT_EQ(T.Text(From, To), S.substr(From, To - From)) << From << ".." << To;
    ASSERT_EQ(T.CharOf(From), PlainCharOf(S, From)) << "byte " << From;
    const uint64_t Char = G() % (T.Chars() + 2);
    ASSERT_EQ(T.ByteOf(Char), PlainByteOf(S, Char)) << "char " << Char;
    ASSERT_EQ(T.UnitOf(From), PlainUnitOf(S, From)) << "byte " << From;
    const uint64_t Unit = G() % (T.Units() + 2);
    ASSERT_EQ(T.ByteOfUnit(Unit), PlainByteOfUnit(S, Unit)) << "unit " << Unit;
  }
}

TEST(PieceTable, EditsAndUndoneEditsAgreeWithAPlainString) {
  const uint32_t Seeds[] = {20261225, 1, 77};
  for (const uint32_t Seed : Seeds) {
    std::mt19937_64 G(Seed);
    const std::vector<int32_t> Values = forms_test::SomeValues(3000, Seed);
    TPieceTable T(forms_test::ViewOf(" ", Values, 32));
    std::string S = forms_test::PlainList(" ", Values);
    // What undo needs: where an edit was, what it put there, what it took out.
    struct TDone {
      uint64_t Position, Length;
      TPieces Removed;
      std::string RemovedText;
    };
    std::vector<TDone> Done;
    uint64_t Caret = S.size() / 2;
    for (int Step = 0; Step < 3000; ++Step) {
      SCOPED_TRACE("seed " + std::to_string(Seed) + ", step " + std::to_string(Step));
      const unsigned Kind = G() % 10;
      if (Kind < 4) {  // typing at the caret
        const std::string Text = Kind == 0 ? "\xC3\xA9" : "7";
        Done.push_back({Caret, Text.size(), T.Replace(Caret, 0, Text), ""});
        S.insert(Caret, Text);
        Caret += Text.size();
      } else if (Kind < 7) {  // a deletion or a paste anywhere
        const uint64_t A = Boundary(S, G);
        uint64_t B = A + (G() % 3 == 0 ? G() % (S.size() - A + 1) : std::min<uint64_t>(G() % 8, S.size() - A));
        while (B < S.size() && Continues(S[B])) ++B;
        const std::string Text = G() % 2 ? SomeText(G) : "";
        TPieces Removed = T.Replace(A, B - A, Text);
        ASSERT_EQ(Removed.Size(), B - A);
        Done.push_back({A, Text.size(), std::move(Removed), S.substr(A, B - A)});
        S.replace(A, B - A, Text);
        Caret = A + Text.size();
      } else if (Kind < 9 && !Done.empty()) {  // undo: the pieces put back
        TDone Last = std::move(Done.back());
        Done.pop_back();
        ASSERT_EQ(Last.Removed.String(), Last.RemovedText);
        const TPieces Inserted = T.Put(Last.Position, Last.Length, std::move(Last.Removed));
        ASSERT_EQ(Inserted.String(), S.substr(Last.Position, Last.Length));
        S.replace(Last.Position, Last.Length, Last.RemovedText);
        Caret = Last.Position;
      } else {
        Caret = Boundary(S, G);
      }
      ExpectSame(T, S, G);
    }
    EXPECT_EQ(T.Text(), S);
    // Memory follows the edits: far fewer pieces than edits, as typing at the caret joins.
    EXPECT_LT(T.PieceCount(), 3000u);
  }
}

// Pieces cut again and again out of one piece (the view) keep the tree low.
TEST(PieceTable, ManyEditsAcrossTheViewKeepTheTreeLow) {
  TPieceTable T(forms_test::ViewOf(" ", forms_test::SomeValues(100000, 10), 8192));
  std::mt19937_64 G(6);
  for (int K = 0; K < 20000; ++K) T.Replace(G() % (T.Length() - 1), 1, "");  // each cuts a piece of the view
  const size_t Pieces = T.PieceCount();
  EXPECT_GT(Pieces, 15000u);
  EXPECT_LT(T.Height(), 60u) << Pieces << " pieces";  // their logarithm is 14; a treap stays within a few times it
}

TEST(PieceTable, TypingAtTheCaretJoinsOnePiece) {
  TPieceTable T(forms_test::ViewOf(" ", forms_test::SomeValues(1000, 9)));
  const uint64_t Middle = T.Length() / 2;
  for (uint64_t I = 0; I < 1000; ++I) T.Replace(Middle + I, 0, "5");
  EXPECT_EQ(T.PieceCount(), 3u) << "the view's two halves and one typed piece";
}

TEST(PieceTable, EditsPastTheTextAndPiecesOfAnotherTableAreRefused) {
  TPieceTable T("abc"), Other("xyz");
  EXPECT_THROW(T.Replace(4, 0, "d"), std::out_of_range);
  EXPECT_THROW(T.Replace(1, 3, ""), std::out_of_range);
  TPieces Foreign = Other.Replace(0, 1, "");
  EXPECT_THROW(T.Put(0, 0, std::move(Foreign)), std::invalid_argument);
  EXPECT_EQ(Foreign.String(), "x") << "refused pieces stay with their owner";
  EXPECT_EQ(T.Text(), "abc");
  TPieces Mine = T.Replace(0, 1, "");
  EXPECT_THROW(Mine.Append(std::move(Foreign)), std::invalid_argument);
}

TEST(PieceTable, DeletingAHugeListTakesPiecesNotItsText) {
  const auto View = forms_test::ViewOf(" ", forms_test::SomeValues(1000000, 3), 8192);
  TPieceTable T(View);
  const std::string Middle = View->Text(1000, 1100);
  TPieces All = T.Replace(0, T.Length(), "");
  EXPECT_EQ(T.Length(), 0u);
  EXPECT_EQ(All.Size(), View->Length());
  EXPECT_LE(All.Cost(), 256u) << "one piece, whatever it stands for";
  T.Put(0, 0, std::move(All));
  EXPECT_EQ(T.Text(1000, 1100), Middle);
  EXPECT_LE(T.MemoryBytes(), 4096u) << "no text of its own";
}

// The parts of a range of an edited list, as a copy keeps them: together they
// are the range's text, the view's parts read from the view where they say.
TEST(PieceTable, SpansGiveARangeAsPartsOfTheViewAndRunsOfAddedText) {
  const auto View = forms_test::ViewOf(" ", forms_test::SomeValues(2000, 5));
  TPieceTable T(View);
  T.Replace(100, 5, "xy");
  T.Replace(102, 0, "z");  // beside "xy": one run of added text
  T.Replace(3000, 10, "");
  T.Replace(4000, 0, "\xC5\xBD");
  const struct {
    uint64_t From, To;
    size_t Parts;
  } Cases[] = {{0, T.Length(), 6}, {0, 50, 1}, {100, 103, 1}, {98, 110, 3}, {2990, 3010, 2}, {3999, 4003, 3}, {7, 7, 0}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.From) + ".." + std::to_string(Case.To));
    const std::vector<TPieceTable::TSpan> Spans = T.Spans(Case.From, Case.To);
    EXPECT_EQ(Spans.size(), Case.Parts);
    std::string Joined;
    uint64_t At = Case.From;
    for (const TPieceTable::TSpan& S : Spans) {
      EXPECT_EQ(S.Position, At);
      const std::string Part = T.Text(S.Position, S.Position + S.Bytes);
      if (S.InView) EXPECT_EQ(View->Text(S.ViewFrom, S.ViewFrom + S.Bytes), Part);
      Joined += Part;
      At += S.Bytes;
    }
    EXPECT_EQ(Joined, T.Text(Case.From, Case.To));
  }
  // Past the end: cut to the text.
  const std::vector<TPieceTable::TSpan> End = T.Spans(T.Length() - 2, T.Length() + 100);
  ASSERT_EQ(End.size(), 1u);
  EXPECT_EQ(End[0].Position + End[0].Bytes, T.Length());
}

}  // namespace

namespace {

// A paste of megabytes crosses the added text's chunks and index strides.
TEST(PieceTable, ALargePasteIsReadAndCountedAcrossItsChunks) {
  std::string Paste;
  for (int I = 0; Paste.size() < (size_t{3} << 20); ++I) Paste += I % 3 == 0 ? "\xF0\x9F\x98\x80" : I % 3 == 1 ? "\xC3\xA9" : "x";
  TPieceTable T(forms_test::ViewOf(" ", forms_test::SomeValues(1000, 12)));
  T.Replace(10, 0, "ab");
  T.Replace(11, 0, Paste);
  std::string S = forms_test::PlainList(" ", forms_test::SomeValues(1000, 12));
  S.insert(10, "ab");
  S.insert(11, Paste);
  ASSERT_EQ(T.Length(), S.size());
  std::mt19937_64 G(2);
  for (uint64_t At : {uint64_t{11}, uint64_t{4096 + 11}, (uint64_t{1} << 20) - 3, uint64_t{2} << 20, S.size() - 5}) {
    for (uint64_t Around = At - 4; Around < At + 4; ++Around) {
      ASSERT_EQ(T.Text(Around, Around + 9), S.substr(Around, 9)) << Around;
      ASSERT_EQ(T.CharOf(Around), PlainCharOf(S, Around)) << Around;
      ASSERT_EQ(T.UnitOf(Around), PlainUnitOf(S, Around)) << Around;
      const uint64_t Char = PlainCharOf(S, Around);
      ASSERT_EQ(T.ByteOf(Char), PlainByteOf(S, Char)) << Char;
      const uint64_t Unit = PlainUnitOf(S, Around) + 1;
      ASSERT_EQ(T.ByteOfUnit(Unit), PlainByteOfUnit(S, Unit)) << Unit;
    }
  }
  EXPECT_EQ(T.Text(), S);
}

}  // namespace
