// How many UTF-16 units a UTF-8 text takes in the system's controls, which is
// what an edit box's limit counts on Windows.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Utf8.h"

namespace {

TEST(Utf16Length, CountsUnitsAsTheSystemHoldsThem) {
  const struct {
    std::string Text;
    size_t Units;
  } Cases[] = {
      {"", 0},
      {" 12 7 99", 8},
      {"\xC5\xBD""eljko", 6},                // a two-byte letter is one unit
      {"\xE2\x82\xAC", 1},                   // so is one of three bytes
      {"\xF0\x9F\x98\x80", 2},               // beyond the basic plane: a pair
      {"a\xFF""b", 3},                       // a byte that is no character: U+FFFD
      {"\xF0\x9F\x98", 3},                   // a cut-off sequence: each byte alone
      {"\xC0\xAF", 2},                       // an overlong form: each byte alone
      {std::string(1000, '7'), 1000},
  };
  for (const auto& Case : Cases) EXPECT_EQ(forms::Utf16Length(Case.Text), Case.Units) << Case.Text;
}

}  // namespace
