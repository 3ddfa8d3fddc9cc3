// The error box's text wrapping as a table, measured by a function of the test's
// own (no display): where lines break, what shows for control characters and
// stray bytes, where the text is cut, and that only the shown part is measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/TextWrap.h"

namespace {

// Each character as wide as Each, whatever it is; a character cut short takes
// no room, so that a cut inside one would look as if it fitted.
forms::TMeasure Monospace(double Each, int* Calls = nullptr) {
  return [Each, Calls](std::string_view Piece) {
    if (Calls != nullptr) ++*Calls;
    double Width = 0;
    for (size_t I = 0; I < Piece.size();) {
      const auto Lead = static_cast<unsigned char>(Piece[I]);
      const size_t N = Lead < 0xC0 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
      size_t K = 1;
      while (K < N && I + K < Piece.size() && (static_cast<unsigned char>(Piece[I + K]) & 0xC0) == 0x80) ++K;
      if (K == N && (Lead & 0xC0) != 0x80) Width += Each;
      I += K;
    }
    return Width;
  };
}

TEST(TextWrap, BreaksCutsAndMarks) {
  struct TCase {
    const char* Text;
    int Width;
    size_t MaxLines;
    double Each;
    std::vector<std::string> Lines;
    int Widest;
  };
  std::string Euros, NineEuros;
  for (int I = 0; I < 30; ++I) Euros += "\xE2\x82\xAC";
  for (int I = 0; I < 9; ++I) NineEuros += "\xE2\x82\xAC";
  const TCase Cases[] = {
      {"", 10, 5, 1, {""}, 0},
      {"short", 10, 5, 1, {"short"}, 5},
      {"abc def", 5, 5, 1, {"abc ", "def"}, 4},           // at the space, which stays on its line
      {"ab cd", 2, 5, 1, {"ab", "cd"}, 2},                 // a space where the line is full is dropped
      {"abcdefgh", 3, 5, 1, {"abc", "def", "gh"}, 3},      // a word too long for a line
      {"a\nb", 10, 5, 1, {"a", "b"}, 1},
      {"a\n", 10, 5, 1, {"a"}, 1},
      {"a\tb\rc", 10, 5, 1, {"a b c"}, 5},                 // other control characters as spaces
      {"a\xFF" "b", 10, 5, 1, {"a\xEF\xBF\xBD" "b"}, 3},    // a byte that is no character
      {"\xC3\xA9t\xC3\xA9", 2, 5, 1, {"\xC3\xA9t", "\xC3\xA9"}, 2},  // characters, not bytes
      {"aaaa bbbb cccc", 5, 2, 1, {"aaaa ", "bbbb\xE2\x80\xA6"}, 5},  // cut after two lines
      {"abc", 10, 5, 1.5, {"abc"}, 5},                    // widths rounded up
      {Euros.c_str(), 10, 1, 1, {NineEuros + "\xE2\x80\xA6"}, 10},  // cut at a character's start
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    int Widest = -1;
    EXPECT_EQ(forms::WrapText(C.Text, C.Width, C.MaxLines, Widest, Monospace(C.Each)), C.Lines);
    EXPECT_EQ(Widest, C.Widest);
  }
}

TEST(TextWrap, MeasuresOnlyWhatIsShown) {
  std::string Text;
  for (int I = 0; I < 1000000; ++I) Text += "\xC3\xA9";  // not ASCII: each one measured
  int Calls = 0;
  int Widest = 0;
  const auto Lines = forms::WrapText(Text, 10, 2, Widest, Monospace(1, &Calls));
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[1].substr(Lines[1].size() - 3), "\xE2\x80\xA6");
  EXPECT_LT(Calls, 100);
}

TEST(TextWrap, LinesOfCharactersOfNoWidthAreBoundedToo) {
  auto NoWidthButX = [](std::string_view Piece) { return Piece == "x" || Piece == "a" ? 7.0 : 0.0; };
  const struct {
    const char* Case;
    std::string Piece;
    size_t Count;
  } Cases[] = {{"zero-width spaces", "\xE2\x80\x8B", 333333}, {"combining accents", "\xCC\x81", 300000},
               {"joiners", "\xE2\x80\x8D", 1000000}, {"ASCII of no width", "b", 50000}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    std::string Text = "a";
    for (size_t I = 0; I < C.Count; ++I) Text += C.Piece;
    Text += "x";
    int Widest = 0;
    const auto Lines = forms::WrapText(Text, 500, 30, Widest, NoWidthButX);
    ASSERT_EQ(Lines.size(), 30u);
    for (const std::string& L : Lines) {
      EXPECT_LE(L.size(), 4000u + 3);
      size_t Glyphs = 0;
      for (const char B : L) Glyphs += (static_cast<unsigned char>(B) & 0xC0) != 0x80;
      EXPECT_LE(Glyphs, 1001u);
    }
    EXPECT_EQ(Lines.back().substr(Lines.back().size() - 3), "\xE2\x80\xA6");
  }
  // Width still breaks first where it comes first.
  int Widest = 0;
  EXPECT_EQ(forms::WrapText("xxxx", 14, 5, Widest, NoWidthButX), (std::vector<std::string>{"xx", "xx"}));
}

// The error box wraps only the first WrapReach bytes of a long text: the
// lines must be those of the whole text, the ellipsis where it was.
TEST(TextWrap, ALongTextWrapsAsItsReachDoes) {
  auto NoWidthButX = [](std::string_view Piece) { return Piece == "x" || Piece == "a" ? 7.0 : 0.0; };
  auto Repeated = [](const std::string& Piece, size_t Bytes) {
    std::string Text;
    while (Text.size() < Bytes) Text += Piece;
    return Text;
  };
  const size_t Lines = 3, Reach = forms::WrapReach(Lines);
  const std::string Emoji = "\xF0\x9F\x98\x80";  // four bytes: a line full by its bytes
  const struct {
    const char* Case;
    std::string Text;
  } Cases[] = {
      {"characters of no width", "a" + Repeated(Emoji, 3 * Reach)},
      {"full lines, each with its line break", Repeated(Repeated(Emoji, 4000) + "\n", 3 * Reach)},
      {"lines a character short of full", Repeated(Repeated(Emoji, 3996) + "\n", 3 * Reach)},
      {"words of no width", Repeated("bb ", 3 * Reach)},
      {"words as wide as the box allows", Repeated("xx ", 3 * Reach)},
      {"stray bytes", Repeated("\xff", 3 * Reach)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    int WholeWidest = 0, ReachWidest = 0;
    const auto Whole = forms::WrapText(C.Text, 500, Lines, WholeWidest, NoWidthButX);
    const auto FromReach = forms::WrapText(std::string_view(C.Text).substr(0, Reach), 500, Lines, ReachWidest, NoWidthButX);
    EXPECT_TRUE(Whole == FromReach) << "the lines differ";
    EXPECT_EQ(WholeWidest, ReachWidest);
    EXPECT_EQ(Whole.back().substr(Whole.back().size() - 3), "\xE2\x80\xA6");
  }
}

}  // namespace
