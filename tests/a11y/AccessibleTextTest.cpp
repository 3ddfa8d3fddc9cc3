// Character offsets and text pieces of an edit box's text, as a screen reader
// asks for them.
#include "platform/a11y/AccessibleText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Accessibility {
namespace {

// The byte offset of every character of a text, walked the slow way.
std::vector<size_t> Starts(std::string_view Text) {
  std::vector<size_t> Out;
  for (size_t I = 0; I < Text.size(); I += CharLength(Text, I)) Out.push_back(I);
  return Out;
}

void ExpectIndexMatches(TTextIndex& Index, std::string_view Text) {
  const std::vector<size_t> S = Starts(Text);
  ASSERT_EQ(Index.CharCount(Text), S.size());
  for (size_t C = 0; C < S.size(); C += 7) {
    EXPECT_EQ(Index.ByteOf(Text, C), S[C]) << C;
    EXPECT_EQ(Index.CharOf(Text, S[C]), C) << C;
  }
  EXPECT_EQ(Index.ByteOf(Text, S.size()), Text.size());
  EXPECT_EQ(Index.ByteOf(Text, S.size() + 100), Text.size());
  EXPECT_EQ(Index.CharOf(Text, Text.size()), S.size());
}

TEST(TextIndex, AsciiAndMultibyteTextsBeyondOneStepOfTheTable) {
  std::string Mixed;
  for (int I = 0; I < 3000; ++I) Mixed += I % 3 == 0 ? "\xC5\xA1" : I % 3 == 1 ? "a" : "\xE2\x82\xAC";
  Mixed += "\xF0\x9F\x98\x80 end";
  // The counts as a reader sees them, not as the walk above makes them.
  const struct {
    std::string Text;
    size_t Chars;
  } Cases[] = {{"", 0}, {"  12  45  7", 11}, {Mixed, 3000 + 5}, {"a\xF0\x9F\x98\x80" "b", 3}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text.substr(0, 20));
    TTextIndex Index;
    EXPECT_EQ(Index.CharCount(C.Text), C.Chars);
    ExpectIndexMatches(Index, C.Text);
  }
  TTextIndex Index;
  // Inside a character: that character.
  EXPECT_EQ(Index.CharOf(Mixed, 1), 0u);
  EXPECT_EQ(Index.CharOf(Mixed, 4), 2u);
  EXPECT_EQ(Index.CharOf(Mixed, 5), 2u);
}

TEST(TextIndex, BytesThatStartNoCharacterCountOneEach) {
  const std::string Text = "a\x80\xC5z\xE2\x82";  // a stray continuation, a cut lead, a cut euro
  TTextIndex Index;
  EXPECT_EQ(Index.CharCount(Text), 6u);
  ExpectIndexMatches(Index, Text);
}

TEST(TextIndex, FollowsChangesToldAndUntold) {
  std::string Text(5000, '7');
  TTextIndex Index;
  ASSERT_EQ(Index.CharCount(Text), 5000u);
  Text.replace(10, 3, "12345");  // ASCII for ASCII: kept without a new pass
  Index.Replaced(Text, 10, 3, 5);
  ExpectIndexMatches(Index, Text);
  Text.replace(4000, 0, "\xC4\x8D\xC4\x87");  // no longer ASCII: built again
  Index.Replaced(Text, 4000, 0, 4);
  ExpectIndexMatches(Index, Text);
  EXPECT_EQ(Index.ByteOf(Text, 4001), 4002u);
  Text.erase(0, 100);  // not told: the size gives it away
  ExpectIndexMatches(Index, Text);
  Text[0] = '\xC5';  // not told, same size
  Text[1] = '\xA1';
  Index.Invalidate();
  ExpectIndexMatches(Index, Text);
}

struct TPieceCase {
  size_t At;
  TBoundary Boundary;
  TWhere Where;
  std::string Piece;
  size_t Start;
};

TEST(TextPiece, CharactersWordsAndTheLineAroundAnOffset) {
  const std::string Text = "   12  45  7";
  //                        0123456789AB
  using B = TBoundary;
  using W = TWhere;
  const TPieceCase Cases[] = {
      {0, B::Char, W::At, " ", 0},          {0, B::Char, W::Before, "", 0},
      {4, B::Char, W::After, " ", 5},       {11, B::Char, W::After, "", 12},
      {12, B::Char, W::At, "", 12},         {12, B::Char, W::Before, "7", 11},
      // Word starts: a word with the white space after it.
      {4, B::WordStart, W::At, "12  ", 3},  {3, B::WordStart, W::At, "12  ", 3},
      {6, B::WordStart, W::At, "12  ", 3},  {7, B::WordStart, W::At, "45  ", 7},
      {1, B::WordStart, W::At, "   ", 0},   {11, B::WordStart, W::At, "7", 11},
      {7, B::WordStart, W::Before, "12  ", 3}, {4, B::WordStart, W::Before, "   ", 0},
      {1, B::WordStart, W::Before, "", 0},  {4, B::WordStart, W::After, "45  ", 7},
      {7, B::WordStart, W::After, "7", 11}, {11, B::WordStart, W::After, "", 12},
      // Word ends: the white space before a word, with it.
      {4, B::WordEnd, W::At, "   12", 0},  {5, B::WordEnd, W::At, "  45", 5},
      {9, B::WordEnd, W::At, "  7", 9},     {5, B::WordEnd, W::Before, "   12", 0},
      {5, B::WordEnd, W::After, "  7", 9},
      // One line, one sentence.
      {6, B::LineStart, W::At, Text, 0},    {6, B::LineEnd, W::Before, "", 0},
      {6, B::SentenceStart, W::After, "", 12},
  };
  for (const auto& C : Cases) {
    const auto [From, To] = TextPiece(Text, C.At, C.Boundary, C.Where);
    EXPECT_EQ(Text.substr(From, To - From), C.Piece)
        << "at " << C.At << " boundary " << static_cast<int>(C.Boundary) << " where " << static_cast<int>(C.Where);
    EXPECT_EQ(From, C.Start) << "at " << C.At;
  }
}

// A list as the program writes it, N elements.
std::string ListOf(size_t N) {
  std::string Text = " ";
  for (size_t I = 0; I < N; ++I) Text += "  " + std::to_string(I * 37 % 100);
  return Text;
}

TEST(TextPiece, ALongTextIsReadAsLinesThatTileItAtWordStarts) {
  // Up to the bound the text is one line, as a GTK entry's whole text.
  const std::string Short = ListOf(10000);
  ASSERT_LT(Short.size(), LinePieceBytes);
  EXPECT_EQ(TextPiece(Short, Short.size(), TBoundary::LineStart, TWhere::At), (std::pair<size_t, size_t>{0, Short.size()}));
  const std::string Exact(LinePieceBytes, 'x');
  EXPECT_EQ(TextPiece(Exact, 17, TBoundary::LineStart, TWhere::At).second, Exact.size());

  // Beyond it: lines of about the bound, each beginning a number, together the text.
  std::string Mixed = ListOf(60000);
  Mixed.replace(2 * LinePieceBytes - 10, 3, "\xC5\xA1 ");  // a character across a grid line
  Mixed += std::string(3 * LinePieceBytes / 2, 'x');  // a last word longer than a line
  for (const std::string& Text : {ListOf(100000), Mixed}) {
    size_t From = 0, Lines = 0;
    while (From < Text.size()) {
      const auto [Start, End] = TextPiece(Text, From, TBoundary::LineStart, TWhere::At);
      ASSERT_EQ(Start, From);
      ASSERT_GT(End, Start);
      ASSERT_LE(End - Start, LinePieceBytes + 256);
      if (End < Text.size() && Text[End - 1] == ' ') {
        EXPECT_NE(Text[End], ' ') << End;
      }
      EXPECT_NE(static_cast<unsigned char>(Text[End < Text.size() ? End : 0]) & 0xC0, 0x80u) << End;
      // Every offset inside is on that line; the lines around it are its neighbours.
      for (const size_t At : {Start, (Start + End) / 2, End - 1}) {
        EXPECT_EQ(TextPiece(Text, At, TBoundary::LineEnd, TWhere::At), (std::pair{Start, End})) << At;
        EXPECT_EQ(TextPiece(Text, At, TBoundary::SentenceStart, TWhere::At), (std::pair{Start, End})) << At;
      }
      const auto Before = TextPiece(Text, Start, TBoundary::LineStart, TWhere::Before);
      EXPECT_EQ(Before.second, Start == 0 ? 0 : Start);
      const auto After = TextPiece(Text, Start, TBoundary::LineStart, TWhere::After);
      EXPECT_EQ(After.first, End);
      From = End;
      ++Lines;
    }
    EXPECT_GE(Lines, Text.size() / (LinePieceBytes + 256));
    // The end of the text belongs to its last line.
    EXPECT_EQ(TextPiece(Text, Text.size(), TBoundary::LineStart, TWhere::At).second, Text.size());
    EXPECT_EQ(TextPiece(Text, Text.size(), TBoundary::LineStart, TWhere::After), (std::pair{Text.size(), Text.size()}));
  }
}

TEST(TextPiece, MultibyteCharactersStayWhole) {
  const std::string Text = "\xC5\xA1\xC4\x87 \xE2\x82\xAC";  // "šć €"
  auto Piece = [&](size_t At, TBoundary B, TWhere W) {
    const auto [From, To] = TextPiece(Text, At, B, W);
    return Text.substr(From, To - From);
  };
  EXPECT_EQ(Piece(0, TBoundary::Char, TWhere::At), "\xC5\xA1");
  EXPECT_EQ(Piece(1, TBoundary::Char, TWhere::At), "\xC5\xA1");  // inside: that character
  EXPECT_EQ(Piece(2, TBoundary::Char, TWhere::Before), "\xC5\xA1");
  EXPECT_EQ(Piece(5, TBoundary::Char, TWhere::At), "\xE2\x82\xAC");
  EXPECT_EQ(Piece(8, TBoundary::Char, TWhere::Before), "\xE2\x82\xAC");
  EXPECT_EQ(Piece(2, TBoundary::WordStart, TWhere::At), "\xC5\xA1\xC4\x87 ");
  EXPECT_EQ(Piece(2, TBoundary::WordStart, TWhere::After), "\xE2\x82\xAC");
  // At any byte of a four-byte character: that character.
  const std::string Emoji = "a\xF0\x9F\x98\x80" "b";
  for (size_t At = 1; At <= 4; ++At) {
    const auto [From, To] = TextPiece(Emoji, At, TBoundary::Char, TWhere::At);
    EXPECT_EQ(Emoji.substr(From, To - From), "\xF0\x9F\x98\x80") << "at " << At;
  }
  EXPECT_EQ(CodePointAt(Text, 0), U'\u0161');
  EXPECT_EQ(CodePointAt(Text, 5), U'\u20AC');
  EXPECT_EQ(CodePointAt("\x80", 0), U'\uFFFD');
}

// A text read through its source as the layer reads a box, counting the bytes
// each request reads.
class TCountingSource final : public TTextSource {
 public:
  explicit TCountingSource(std::string_view Text) : Text_(Text) {}
  size_t Size() const override { return Text_.size(); }
  void Read(size_t From, size_t To, char* Out) const override {
    ASSERT_LE(From, To);
    ASSERT_LE(To, Text_.size());
    Text_.copy(Out, To - From, From);
    Bytes += To - From;
  }
  mutable size_t Bytes = 0;

 private:
  std::string_view Text_;
};

using TRange = std::pair<size_t, size_t>;

// The pieces the slow way, over the whole text: every boundary listed, then
// the ones around the offset.
bool Space(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }
TRange WordTheSlowWay(const std::string& S, size_t At, TBoundary B, TWhere W) {
  const size_t N = S.size();
  std::vector<size_t> Bounds;  // past the start; a word's end may be the text's
  for (size_t I = 1; I <= N; ++I)
    if (B == TBoundary::WordStart ? I < N && !Space(S[I]) && Space(S[I - 1])
                                  : !Space(S[I - 1]) && (I == N || Space(S[I])))
      Bounds.push_back(I);
  auto AtOrBefore = [&](size_t I) {
    size_t Found = 0;
    for (const size_t K : Bounds)
      if (K <= I) Found = K;
    return Found;
  };
  auto After = [&](size_t I) {
    for (const size_t K : Bounds)
      if (K > I) return K;
    return N;
  };
  const size_t Start = AtOrBefore(At), End = At >= N ? N : After(At);
  if (W == TWhere::At) return {Start, End};
  if (W == TWhere::Before) return Start == 0 ? TRange{0, 0} : TRange{AtOrBefore(Start - 1), Start};
  return End >= N ? TRange{N, N} : TRange{End, After(End)};
}

// Line K's start as the whole-text reader located it.
size_t LineStartTheSlowWay(const std::string& S, size_t K) {
  if (K == 0) return 0;
  const size_t Grid = K * LinePieceBytes;
  if (Grid >= S.size()) return S.size();
  const size_t Limit = std::min(S.size(), Grid + 256);
  for (size_t I = Grid; I < Limit; ++I)
    if (!Space(S[I]) && Space(S[I - 1])) return I;
  if (Limit == S.size()) return S.size();
  size_t I = Grid;
  while (I < Limit && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80) ++I;
  return I;
}

TEST(TextPiece, ReadThroughAWindowWordsAreTheWholeTextsWords) {
  // Words around the window's first sizes (64 bytes each side, doubling),
  // runs of white space, characters of two and three bytes inside words.
  std::string Text = "  ";
  for (const size_t Length : {1, 63, 64, 65, 127, 129, 200, 255, 256, 257, 511, 513, 1000, 1025, 3000, 5000, 2})
    for (const char* Gap : {" ", "   ", "\t "}) {
      for (size_t I = 0; I < Length; ++I) Text += I % 97 == 50 ? "\xC5\xA1" : I % 131 == 70 ? "\xE2\x82\xAC" : "7";
      Text += Gap;
    }
  Text += "end";
  for (const TBoundary B : {TBoundary::WordStart, TBoundary::WordEnd})
    for (const TWhere W : {TWhere::Before, TWhere::At, TWhere::After})
      for (size_t At = 0; At <= Text.size(); At += At % 64 < 4 || At + 600 > Text.size() ? 1 : 29) {
        // The slow way's offset is the character's start, as the reader's.
        size_t Start = At;
        while (Start > 0 && Start < Text.size() && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80) --Start;
        ASSERT_EQ(TextPiece(TCountingSource(Text), At, B, W), WordTheSlowWay(Text, Start, B, W))
            << "at " << At << " boundary " << static_cast<int>(B) << " where " << static_cast<int>(W);
      }
}

TEST(TextPiece, ReadThroughAWindowLinesAreTheWholeTextsLines) {
  std::string Text = ListOf(120000);
  Text.replace(2 * LinePieceBytes - 10, 3, "\xC5\xA1 ");
  Text.replace(3 * LinePieceBytes - 2, 400, std::string(400, 'y'));  // no word start near a grid line
  Text.replace(4 * LinePieceBytes - 2, 4, "\xE2\x82\xAC" "z");  // a character across it
  for (size_t At = 0; At <= Text.size(); At += At % LinePieceBytes < 300 || At % LinePieceBytes > LinePieceBytes - 300 ? 1 : 997) {
    size_t K = std::min(At, Text.size() - 1) / LinePieceBytes;
    size_t In = At;
    while (In > 0 && In < Text.size() && (static_cast<unsigned char>(Text[In]) & 0xC0) == 0x80) --In;
    if (std::min(In, Text.size() - 1) < LineStartTheSlowWay(Text, K)) --K;
    const TRange Line{LineStartTheSlowWay(Text, K), LineStartTheSlowWay(Text, K + 1)};
    ASSERT_EQ(TextPiece(TCountingSource(Text), At, TBoundary::LineStart, TWhere::At), Line) << "at " << At;
  }
}

TEST(TextPiece, EachRequestReadsWhatItReturnsAndABoundedWindow) {
  // A list of a million elements, and a run without white space far longer
  // than any window in the middle of it.
  std::string Text = ListOf(1000000);
  const size_t Run = Text.size() / 2;
  Text.replace(Run, 1000000, std::string(1000000, '5'));
  const struct {
    size_t At;
    TBoundary B;
    TWhere W;
    size_t MostRead;  // bytes
  } Cases[] = {
      {0, TBoundary::Char, TWhere::After, 32},
      {Text.size() / 3, TBoundary::Char, TWhere::Before, 32},
      {Text.size() / 3, TBoundary::WordStart, TWhere::At, 600},
      {Text.size() / 3, TBoundary::WordEnd, TWhere::After, 600},
      {Text.size() - 1, TBoundary::WordStart, TWhere::Before, 600},
      {Text.size() / 3, TBoundary::LineStart, TWhere::At, 3 * 260},
      {Text.size(), TBoundary::LineEnd, TWhere::Before, 3 * 260},
      // Inside the long run: the word is cut WordReachBytes on each side.
      {Run + 500000, TBoundary::WordStart, TWhere::At, 4 * WordReachBytes + 4096},
      {Run + 500000, TBoundary::WordEnd, TWhere::Before, 4 * WordReachBytes + 4096},
  };
  for (const auto& C : Cases) {
    TCountingSource Source(Text);
    const auto [From, To] = TextPiece(Source, C.At, C.B, C.W);
    EXPECT_LE(Source.Bytes, C.MostRead) << "at " << C.At << " boundary " << static_cast<int>(C.B);
    EXPECT_LE(From, To);
    EXPECT_LE(To - From, 2 * WordReachBytes + 8) << "at " << C.At;
  }
  // The cut word still holds the offset, and begins and ends where characters do.
  const auto [From, To] = TextPiece(TCountingSource(Text), Run + 500000, TBoundary::WordStart, TWhere::At);
  EXPECT_LE(From, Run + 500000);
  EXPECT_GT(To, Run + 500000);
}

// What an insertion takes of a text cut at a byte count: whole characters only.
TEST(WholeCharacters, ACharacterCutAtTheEndIsLeftOut) {
  const struct {
    std::string Text;
    size_t Whole;
  } Cases[] = {
      {"", 0},
      {"17", 2},
      {"\xC5\xA1\xC4", 2},             // "š" and the first byte of "ć"
      {"\xC5\xA1\xC4\x87", 4},         // "šć" whole
      {"7\xE2\x82", 1},                 // "€" cut after two of its three bytes
      {"7\xE2\x82\xAC", 4},
      {"\xF0\x9F\x98", 0},             // four bytes announced, three there
      {"\xF0\x9F\x98\x80", 4},
      {"\x80\x80\x80\x80\x80", 5},      // continuations alone are no cut character
  };
  for (const auto& C : Cases) EXPECT_EQ(WholeCharacters(C.Text), C.Whole) << testing::PrintToString(C.Text);
}

}  // namespace
}  // namespace Accessibility
