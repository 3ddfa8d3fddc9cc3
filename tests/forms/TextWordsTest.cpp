// Word boundaries and the visible part of a one-line box over a piece table,
// against the same walks done directly on a plain string.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "platform/forms/list/TextWords.h"
#include "platform/forms/list/VisibleText.h"
#include "tests/forms/ListFixture.h"

namespace {

using forms::TPieceTable;

// The Linux box's own walks, on a string.
bool Word(char C) { return forms::IsWordByte(static_cast<unsigned char>(C)); }
uint64_t PlainStart(const std::string& S, uint64_t I) {
  while (I > 0 && !Word(S[I - 1])) --I;
  while (I > 0 && Word(S[I - 1])) --I;
  return I;
}
uint64_t PlainEnd(const std::string& S, uint64_t I) {
  while (I < S.size() && !Word(S[I])) ++I;
  while (I < S.size() && Word(S[I])) ++I;
  return I;
}
uint64_t PlainNextStart(const std::string& S, uint64_t I) {
  while (I < S.size() && Word(S[I])) ++I;
  while (I < S.size() && !Word(S[I])) ++I;
  return I;
}

TEST(TextWords, TheDoubleClickOfTheLinuxBox) {
  const struct {
    const char* Text;
    uint64_t At;
    std::pair<uint64_t, uint64_t> Selected;
  } Cases[] = {
      // Past the character at the click, back from the click, each over word
      // bytes only: a click beside a gap takes the gap's byte, not the word
      // beyond it (as FLTK's input selects).
      {"12 345 6", 4, {3, 6}},  {"12 345 6", 3, {3, 6}}, {"12 345 6", 2, {0, 6}},
      {"12 345 6", 5, {3, 6}},  {"12 345 6", 6, {3, 8}}, {"12 345  6", 7, {7, 9}},
      {"12 345 6", 8, {7, 8}},  {"", 0, {0, 0}},         {"  7  42", 0, {0, 1}},
      {"a-b c", 1, {0, 3}},     {"\xC3\xA9t\xC3\xA9 x", 1, {0, 5}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Text) + " at " + std::to_string(C.At));
    EXPECT_EQ(forms::WordAt(TPieceTable(C.Text), C.At), C.Selected);
  }
}

TEST(TextWords, WalksOverPiecesAgreeWithWalksOverTheString) {
  std::mt19937_64 G(8);
  // A list with edits, so that words cross pieces, and long runs (past a read's 256 bytes).
  TPieceTable T(forms_test::ViewOf(" ", forms_test::SomeValues(2000, 4)));
  T.Replace(100, 0, std::string(700, '9'));
  T.Replace(2000, 0, std::string(600, ' '));
  T.Replace(50, 10, "a/b\xE2\x82\xAC;x");
  const std::string S = T.Text();
  for (int K = 0; K < 2000; ++K) {
    const uint64_t At = G() % (S.size() + 1);
    ASSERT_EQ(forms::WordStart(T, At), PlainStart(S, At)) << At;
    ASSERT_EQ(forms::WordEnd(T, At), PlainEnd(S, At)) << At;
    ASSERT_EQ(forms::NextWordStart(T, At), PlainNextStart(S, At)) << At;
  }
}

// 7 pixels a character, 10 for one past ASCII.
double Measure(std::string_view Text) {
  double W = 0;
  for (char C : Text) W += (static_cast<unsigned char>(C) & 0xC0) == 0x80 ? 0 : static_cast<unsigned char>(C) < 0x80 ? 7 : 10;
  return W;
}

TEST(VisibleText, WhatFitsTheBoxAndTheCharacterCutOffAtItsEdge) {
  TPieceTable T(forms_test::ViewOf(" ", forms_test::SomeValues(100000, 6), 1024));
  T.Replace(1000, 0, "\xC3\xA9\xC3\xA9");
  const std::string S = T.Text();
  const struct {
    uint64_t From;
    double Width;
    size_t Bytes;  // of the visible text
  } Cases[] = {{0, 70, 10}, {0, 71, 11}, {0, 0, 0}, {996, 35, 6}, {996, 39, 8}, {S.size() - 3, 1000, 3},
               {5000, 7 * 400, 400}};
  for (const auto& C : Cases) {
    SCOPED_TRACE("from " + std::to_string(C.From) + ", width " + std::to_string(C.Width));
    const auto V = forms::VisibleText(T, C.From, C.Width, Measure);
    EXPECT_EQ(V.Text, S.substr(C.From, C.Bytes));
    EXPECT_EQ(V.Width, Measure(V.Text));
  }
  // A click: the nearer boundary.
  EXPECT_EQ(forms::ByteAtX(T, 0, 10, Measure), 1u);
  EXPECT_EQ(forms::ByteAtX(T, 0, 11, Measure), 2u);
  EXPECT_EQ(forms::ByteAtX(T, 996, 4 * 7 + 6, Measure), 1002u) << "past the first é's middle";
  EXPECT_EQ(forms::ByteAtX(T, S.size() - 2, 1e6, Measure), S.size());
  // A piece of bytes, cut back to whole characters.
  EXPECT_EQ(forms::TextFrom(T, 998, 3), S.substr(998, 2)) << "not half of the é";
  EXPECT_EQ(forms::TextFrom(T, 998, 4), S.substr(998, 4));
}

}  // namespace
