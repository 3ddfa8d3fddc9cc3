// Character offsets and text pieces of an edit box's text, as a screen reader
// asks for them.
#include "platform/a11y/AccessibleText.h"

#include <gtest/gtest.h>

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
