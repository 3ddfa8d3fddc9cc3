// What a paste brings, as a table: clipboard bytes made valid UTF-8 (Latin-1
// converted, each byte that starts no character replaced by U+FFFD) and cut to
// their first line.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/PasteText.h"

namespace {

const std::string Fffd = "\xEF\xBF\xBD";

TEST(PasteText, Utf8IsCheckedAndEachStrayByteReplaced) {
  const struct {
    std::string Bytes, Repaired;
  } Cases[] = {
      {"", ""},
      {"plain 123", "plain 123"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff", Fffd},
      {"caf\xe9", "caf" + Fffd},                                       // Latin-1 taken for UTF-8
      {"ab\xc3", "ab" + Fffd},                                         // cut short at the end
      {"\xe2\x82", Fffd + Fffd},                                       // each byte of a cut sequence
      {"\xc0\xaf", Fffd + Fffd},                                       // overlong
      {"\xe0\x80\xaf", Fffd + Fffd + Fffd},                            // overlong, three bytes
      {"\xed\xa0\x80", Fffd + Fffd + Fffd},                            // a surrogate
      {"\xf4\x90\x80\x80", Fffd + Fffd + Fffd + Fffd},                 // beyond U+10FFFF
      {"\xf5\x80", Fffd + Fffd},
      {"\x80x", Fffd + "x"},                                           // a lone continuation
      {std::string("a\0b", 3), std::string("a\0b", 3)},                // a zero byte is a character
      {std::string(20, 'x') + "\xff" + std::string(20, 'y'), std::string(20, 'x') + Fffd + std::string(20, 'y')},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.Bytes));
    EXPECT_EQ(forms::ValidUtf8(C.Bytes), C.Bytes == C.Repaired);
    EXPECT_EQ(forms::RepairedUtf8(C.Bytes), C.Repaired);
    EXPECT_TRUE(forms::ValidUtf8(forms::RepairedUtf8(C.Bytes)));
  }
}

TEST(PasteText, Latin1BecomesUtf8) {
  EXPECT_EQ(forms::Utf8FromLatin1("caf\xe9"), "caf\xc3\xa9");
  EXPECT_EQ(forms::Utf8FromLatin1("\xff\xa0\x80 x"), "\xc3\xbf\xc2\xa0\xc2\x80 x");
  EXPECT_EQ(forms::Utf8FromLatin1(""), "");
  std::string All;
  for (int B = 0; B < 256; ++B) All += static_cast<char>(B);
  EXPECT_TRUE(forms::ValidUtf8(forms::Utf8FromLatin1(All)));
  EXPECT_EQ(forms::Utf8FromLatin1(All).size(), 128u + 2 * 128u);
}

TEST(PasteText, OneLineUpToTheFirstBreak) {
  const struct {
    std::string Text, Line;
  } Cases[] = {
      {"", ""},          {"12", "12"},         {"12\n", "12"},          {"12\r\n34", "12"},
      {"12\r34", "12"},  {"\n34", ""},         {" \t7 \t\n8", " \t7 \t"}, {"a  \t ", "a  \t "},
      {"5\n\n\n", "5"},  {"x\x0by\x0cz", "x\x0by\x0cz"},  // other control characters stay
  };
  for (const auto& C : Cases) EXPECT_EQ(forms::FirstLine(C.Text), C.Line) << testing::PrintToString(C.Text);
  const std::string Long(3 << 20, '7');
  EXPECT_EQ(forms::FirstLine(Long).size(), Long.size());
}

TEST(PasteText, Utf16TakesTheSameLineAndHalvesAloneBecomeReplacements) {
  const struct {
    std::u16string Text, Line;
  } Cases[] = {
      {u"", u""},           {u"12\r\n34", u"12"},         {u" \t7 \t\n8", u" \t7 \t"},
      {u"\n34", u""},       {u"a\xD800z", u"a\xFFFDz"},   {u"\xDC00", u"\xFFFD"},
      {u"\xD800", u"\xFFFD"}, {u"\xD83D\xDE00!", u"\xD83D\xDE00!"},  // a whole pair stays
      {u"\xDE00\xD83D", u"\xFFFD\xFFFD"},  // the halves in the wrong order
  };
  for (const auto& C : Cases) {
    std::u16string Line(forms::FirstLine(C.Text));
    forms::RepairUtf16(Line);
    EXPECT_EQ(Line, C.Line);
  }
}

}  // namespace
