/*
 * Checks how integers and floats are turned into text and back, the messages of the exceptions
 * involved, and where the decimal separator comes from. Tables of texts and values drive most
 * tests. The integer parser is also compared with a second one written here, on short texts
 * exhaustively and on longer ones at random. Because the separator is read at start-up, the tests
 * outside Windows start a child process for each environment, while on Windows the running process
 * is compared with a value handed to it from outside.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include "tests/rtl/ChildProcess.h"
#endif

namespace {

using namespace std::string_literals;

// Text goes in as a std::string, so zero bytes and malformed UTF-8 stay in the expected message:
// for a digit five and a zero byte, both stand between the quotes.
std::string InvalidIntegerMessage(const std::string& Text) {
  return "'" + Text + "' is not a valid integer value";
}

// ---------------------------------------------------------------------------
// Exceptions

TEST(Exceptions, CarryTheirMessages) {
  EXPECT_EQ(ERangeError().Message(), "Range check error");
  EXPECT_EQ(EOutOfMemory().Message(), "Out of memory");
  EXPECT_EQ(EInvalidOp().Message(), "Invalid floating point operation");
  EXPECT_EQ(EConvertError::InvalidInteger("12a").Message(), "'12a' is not a valid integer value");
  EXPECT_STREQ(ERangeError().what(), "Range check error");
  // All of them can be caught as the common base.
  try {
    throw EOutOfMemory();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Out of memory");
  }
}

// ---------------------------------------------------------------------------
// StrToInt

struct TAccepted {
  std::string Text;
  int32_t Value;
};

// Decimal texts are checked by value, hexadecimal ones by width: 2147483648 is refused, yet
// $80000000 is taken as a 32-bit pattern and gives INT32_MIN. A minus sign is applied after the
// pattern has been read as signed, so $FFFFFFFF is -1 and -$FFFFFFFF is 1.
const std::vector<TAccepted> AcceptedTexts = {
    {"0", 0},
    {"5", 5},
    {"  5", 5},
    {"+5", 5},
    {"-5", -5},
    {"   -5", -5},
    {"-0", 0},
    {"+0", 0},
    {"0000000000000000000042", 42},
    {"2147483647", INT32_MAX},
    {"+2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"-0000002147483648", INT32_MIN},
    {"$1F", 31},
    {"$1f", 31},
    {"x1F", 31},
    {"X1f", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"  0x1F", 31},
    {"+$1F", 31},
    {"-$1F", -31},
    {"-0x1f", -31},
    {"$0", 0},
    {"0x0", 0},
    {"$aBcDeF12", static_cast<int32_t>(0xABCDEF12u)},
    {"$7FFFFFFF", INT32_MAX},
    {"$80000000", INT32_MIN},
    {"-$80000000", INT32_MIN},  // negating the pattern of -2147483648 keeps it
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"$000000000001", 1},         // leading zeros are not significant digits
    {"$00000000FFFFFFFF", -1},
    {"0x000000000012345678", 0x12345678},
};

TEST(StrToInt, AcceptsEveryListedForm) {
  for (const TAccepted& Case : AcceptedTexts) {
    SCOPED_TRACE("text: [" + Case.Text + "]");
    EXPECT_EQ(StrToInt(Case.Text), Case.Value);
    // No entry of the table has the value 12345, so a call that returns true without storing a
    // result fails the comparison below.
    int32_t Value = 12345;
    EXPECT_TRUE(TryStrToInt(Case.Text, Value));
    EXPECT_EQ(Value, Case.Value);
  }
}

// The entries with a zero byte need the s suffix: without it the text would end at that byte, and
// "5\0" would become "5", which is accepted. The literal "\0" "5" is split because "\05" would be
// read as a single octal escape.
const std::vector<std::string> RefusedTexts = {
    "",
    " ",
    "   ",
    "+",
    "-",
    "+-5",
    "-+5",
    "--5",
    "5 ",   // a trailing space
    " 5 ",
    "\t5",  // only spaces may lead
    "5\t",
    "\n5",
    "- 5",
    "+ 5",
    "$",
    "x",
    "X",
    "0x",
    "-$",
    "+0x",
    "$ 1",
    "$1 ",
    "$G",
    "0xG",
    "$$1",
    "0$1",
    "x0x1",
    "00x1",
    "1x1",
    "$123456789",  // nine significant digits
    "$100000000",
    "0x1000000000",
    "2147483648",  // one above the largest
    "+2147483648",
    "-2147483649",
    "99999999999999999999",
    "4294967296",
    "1.5",
    "1e3",
    "1,000",
    "5a",
    "a5",
    "0x1F.",
    "\xEF\xBC\x95",  // a full-width digit five
    "\xD9\xA5",      // an Arabic-Indic digit five
    "5\0"s,
    "\0" "5"s,
    "\xff\xfe",
    "5\xff",
};

TEST(StrToInt, RefusesEveryOtherFormQuotingTheTextWhole) {
  for (const std::string& Text : RefusedTexts) {
    SCOPED_TRACE("text: [" + Text + "]");
    try {
      StrToInt(Text);
      // Reached only when StrToInt returns. An exception of an unrelated type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), InvalidIntegerMessage(Text));
    }
    int32_t Value = 12345;
    EXPECT_FALSE(TryStrToInt(Text, Value));
    // A refusal must leave the caller's variable as it was, so a default put there beforehand
    // survives.
    EXPECT_EQ(Value, 12345);
  }
}

TEST(StrToInt, HandlesMegabytesOfText) {
  // Four megabytes of digits overflow after the first ten; the message must still quote the text
  // to its end.
  const std::string Ones(4 << 20, '1');
  try {
    StrToInt(Ones);
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), InvalidIntegerMessage(Ones));
  }
  // Leading zeros, however many, must not count towards overflow or the limit of eight hexadecimal
  // digits. The same holds below for leading spaces and for a megabyte of zeros before FFFFFFFF.
  EXPECT_EQ(StrToInt(std::string(4 << 20, '0') + "7"), 7);
  EXPECT_EQ(StrToInt(std::string(1 << 20, ' ') + "-7"), -7);
  std::string Hex(1, '$');
  Hex.append(1 << 20, '0').append("FFFFFFFF");
  EXPECT_EQ(StrToInt(Hex), -1);
  // The zero bytes would cut the text to nothing if it were handled as a C string, and C3 followed
  // by 28 is malformed UTF-8. The message must carry these bytes unchanged.
  const std::string Binary = std::string(1 << 20, '\0') + "\xC3\x28" + std::string(1000, '\xff');
  try {
    StrToInt(Binary);
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), InvalidIntegerMessage(Binary));
  }
}

// An independent statement of the grammar: a regular expression for the form,
// the standard parser for the value.
std::optional<int32_t> ReferenceStrToInt(const std::string& S) {
  // Group 1 is the sign, group 2 the decimal digits, group 3 the hexadecimal ones. For "0x1F" the
  // decimal branch takes the 0, fails at the x and gives way to the prefix branch. The object is
  // static because building it for each of the many thousand calls would be slow.
  static const std::regex Form("^ *([+-]?)(?:([0-9]+)|(?:\\$|x|X|0x|0X)([0-9A-Fa-f]+))$");
  std::smatch Match;
  if (!std::regex_match(S, Match, Form)) return std::nullopt;
  const bool Negative = Match[1] == "-";
  if (Match[2].matched) {
    const std::string Digits = Match[2];
    long long V = 0;
    const auto [P, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), V);
    // The form guarantees digits only, so an error here means a magnitude beyond long long, which
    // is far outside 32 bits anyway.
    if (Error != std::errc() || P != Digits.data() + Digits.size()) return std::nullopt;
    // The sign is applied before the range check, which lets 2147483648 through with a minus and
    // refuses it without one.
    if (Negative) V = -V;
    if (V < INT32_MIN || V > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(V);
  }
  std::string Digits = Match[3];
  // With nothing but zeros the search returns npos; the minimum turns that into the full length,
  // so "$000" becomes empty and Pattern stays 0.
  Digits.erase(0, std::min(Digits.find_first_not_of('0'), Digits.size()));
  if (Digits.size() > 8) return std::nullopt;
  uint32_t Pattern = 0;
  if (!Digits.empty()) std::from_chars(Digits.data(), Digits.data() + Digits.size(), Pattern, 16);
  // Reads the pattern as two's complement in 64 bits: FFFFFFFF is 4294967295, less 2^32 gives -1.
  const int64_t Signed = static_cast<int64_t>(Pattern) - (Pattern >= 0x80000000u ? (int64_t{1} << 32) : 0);
  int64_t Result = Negative ? -Signed : Signed;
  // Only the negated pattern 80000000 gets here: 2147483648 less 2^32 is -2147483648 again.
  if (Result > INT32_MAX) Result -= int64_t{1} << 32;
  return static_cast<int32_t>(Result);
}

// A failed ASSERT leaves only this function, so callers that loop must test HasFatalFailure
// themselves to stop at the first disagreement.
void ExpectAgreesWithReference(const std::string& Text) {
  const std::optional<int32_t> Expected = ReferenceStrToInt(Text);
  int32_t Value = 0;
  const bool Accepted = TryStrToInt(Text, Value);
  ASSERT_EQ(Accepted, Expected.has_value()) << "text: [" << Text << "]";
  if (Accepted) {
    ASSERT_EQ(Value, *Expected) << "text: [" << Text << "]";
  }
}

TEST(StrToInt, AgreesWithAnIndependentGrammarOnEveryShortText) {
  // Fifteen characters, the zero byte included, which makes 1 + 15 + 225 + 3375 + 50625 = 54241
  // texts. G, the tab and the zero byte belong to no valid form.
  const std::string Alphabet = " +-$xX0179aFG\t"s + '\0';
  std::string Text;
  // Every text of up to four characters over the alphabet.
  std::vector<size_t> Index;
  for (size_t Length = 0; Length <= 4; ++Length) {
    Index.assign(Length, 0);
    for (;;) {
      Text.clear();
      for (size_t K : Index) Text += Alphabet[K];
      ExpectAgreesWithReference(Text);
      if (HasFatalFailure()) return;
      // Counts Index up like an odometer with the first position fastest: {14, 3} becomes {0, 4}.
      // A carry out of the last position leaves K equal to Length and ends this length; for length
      // 0 that happens right after the empty text.
      size_t K = 0;
      while (K < Length && ++Index[K] == Alphabet.size()) Index[K++] = 0;
      if (K == Length) break;
    }
  }
}

TEST(StrToInt, AgreesWithAnIndependentGrammarOnLongerRandomTexts) {
  // The standard fixes the output of mt19937 for a given seed, so a failing text turns up again in
  // the next run.
  std::mt19937 Engine(20240601);
  // Space and 0 are repeated to make leading spaces and runs of zeros more frequent than an even
  // choice would.
  const std::string Alphabet = "  +-$xX00000123456789aAbBcCdDeEfF";
  for (int N = 0; N < 40000; ++N) {
    std::string Text;
    const int Length = 1 + static_cast<int>(Engine() % 14);
    for (int K = 0; K < Length; ++K) Text += Alphabet[Engine() % Alphabet.size()];
    ExpectAgreesWithReference(Text);
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// IntToStr

TEST(IntToStr, WritesPlainDecimalText) {
  const std::vector<std::pair<int64_t, std::string>> Cases = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {1000000000, "1000000000"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
      {int64_t{INT32_MAX} * 5, "10737418235"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& [Value, Text] : Cases) {
    EXPECT_EQ(IntToStr(Value), Text);
    // Exactly as long as the longest result, INT64_MIN with its sign and 19 digits. There is no
    // room for a closing zero, so the string is bounded by what IntToText returns.
    char Buffer[20];
    EXPECT_EQ(std::string(Buffer, IntToText(Buffer, Value)), Text);
  }
}

// ---------------------------------------------------------------------------
// The general float format

struct TFloatCase {
  double Value;
  std::string Text;  // with "." standing for the separator
};

// The choice between the notations follows the rounded digits, not the raw value:
// 999999999999999.9 is below 1e15 but rounds up to it at fifteen digits, and so is written 1E15.
// Negative zero loses its sign.
const std::vector<TFloatCase> FloatCases = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {42.0, "42"},
    {120.0, "120"},
    {1.5, "1.5"},
    {-1.5, "-1.5"},
    {0.5, "0.5"},
    {0.1, "0.1"},
    {100.0 / 3.0, "33.3333333333333"},  // fifteen significant digits
    {2.0 / 3.0, "0.666666666666667"},
    {49.5, "49.5"},
    // Rounding at the fifteenth digit.
    {1.23456789012345678, "1.23456789012346"},
    {1.00000000000000044, "1"},
    {0.99999999999999994, "1"},
    {9.9999999999999995, "10"},
    {123456789012345.67, "123456789012346"},
    {99.999999999999996, "100"},
    // Fixed notation up to fifteen digits before the point.
    {100000000000000.0, "100000000000000"},
    {123456789012345.0, "123456789012345"},
    {999999999999999.0, "999999999999999"},
    {-999999999999999.0, "-999999999999999"},
    // Exponent notation from sixteen digits on.
    {999999999999999.9, "1E15"},
    {1e15, "1E15"},
    {1234567890123456.0, "1.23456789012346E15"},
    {1e16, "1E16"},
    {2.5e20, "2.5E20"},
    {1e100, "1E100"},
    {1.7976931348623157e308, "1.79769313486232E308"},
    // Near 0.0001: fixed down to e = -3, exponent notation below.
    {0.001, "0.001"},
    {0.0001, "0.0001"},
    {0.00012345, "0.00012345"},
    {0.000099999999999999999, "0.0001"},
    {0.0000999999, "9.99999E-5"},
    {0.00001, "1E-5"},
    {-0.00001, "-1E-5"},
    {1.5e-10, "1.5E-10"},
    {5e-324, "4.94065645841247E-324"},
};

// The separator may be longer than one byte, so the point is replaced rather than overwritten. A
// text without a point, such as 1E15, comes back unchanged.
std::string WithSeparator(std::string Text, const std::string& Separator) {
  const size_t At = Text.find('.');
  if (At != std::string::npos) Text.replace(At, 1, Separator);
  return Text;
}

TEST(FloatToStrGeneral, LaysOutFifteenDigitsWithEachSeparator) {
  for (const std::string Separator : {".", ",", "\xD9\xAB"}) {
    for (const TFloatCase& Case : FloatCases) {
      SCOPED_TRACE("value " + Case.Text + ", separator [" + Separator + "]");
      EXPECT_EQ(FloatToStrGeneral(Case.Value, Separator), WithSeparator(Case.Text, Separator));
    }
  }
}

// ---------------------------------------------------------------------------
// Regional decimal separator

#if !defined(_WIN32)
TEST(DecimalSeparatorOfLocale, ReadsTheNumericCategory) {
  // Having no name, an empty name or one that matches no locale is not an error: each gives the
  // point.
  const std::vector<std::pair<const char*, std::string>> Cases = {
      {nullptr, "."},
      {"", "."},
      {"C", "."},
      {"POSIX", "."},
      {"C.UTF-8", "."},
      {"en_US.UTF-8", "."},
      {"de_DE.UTF-8", ","},
      {"fr_FR.UTF-8", ","},
      {"ps_AF.UTF-8", "\xD9\xAB"},  // one character, two bytes
      {"no_such_LOCALE.UTF-8", "."},
      {"../../etc/passwd", "."},
  };
  for (const auto& [Name, Separator] : Cases) {
    SCOPED_TRACE(Name == nullptr ? "(none)" : Name);
    EXPECT_EQ(DecimalSeparatorOfLocale(Name), Separator);
  }
}

struct TEnvironmentCase {
  std::vector<std::string> Environment;
  std::string Separator;
};

// The whole start-up path in a fresh process: which variable wins, and that
// the general format uses what was read.
TEST(DecimalSeparator, FollowsTheEnvironmentOfTheProcess) {
  // LC_ALL goes before LC_NUMERIC, and that before LANG. A variable set to nothing counts as
  // absent, so an empty LC_ALL hands over to LC_NUMERIC; one naming an unknown locale still wins
  // and gives the point instead of passing to the next.
  const std::vector<TEnvironmentCase> Cases = {
      {{}, "."},
      {{"LC_ALL=de_DE.UTF-8"}, ","},
      {{"LC_ALL=ps_AF.UTF-8"}, "\xD9\xAB"},
      {{"LC_ALL=C", "LC_NUMERIC=de_DE.UTF-8", "LANG=de_DE.UTF-8"}, "."},
      {{"LC_ALL=de_DE.UTF-8", "LC_NUMERIC=C", "LANG=C"}, ","},
      {{"LC_ALL=", "LC_NUMERIC=de_DE.UTF-8", "LANG=C"}, ","},
      {{"LC_NUMERIC=C", "LANG=de_DE.UTF-8"}, "."},
      {{"LC_NUMERIC=", "LANG=de_DE.UTF-8"}, ","},
      {{"LANG=fr_FR.UTF-8"}, ","},
      {{"LC_ALL=no_such_LOCALE", "LANG=de_DE.UTF-8"}, "."},  // set but cannot be loaded
      {{"LC_MONETARY=de_DE.UTF-8"}, "."},                    // not the numeric category
  };
  for (const TEnvironmentCase& Case : Cases) {
    std::string Shown;
    for (const std::string& E : Case.Environment) Shown += E + " ";
    SCOPED_TRACE("environment: " + Shown);
    const TChildResult Child = RunChild(NIZ_LOCALE_CHILD, {}, Case.Environment);
    // The child exits with 0 only when its whole output was written, so the text is compared only
    // if it is complete.
    ASSERT_EQ(Child.ExitStatus, 0);
    // For de_DE the child prints a comma, a line break and 1,5, which shows that FloatToStr uses
    // the same separator.
    EXPECT_EQ(Child.Output, Case.Separator + "\n1" + Case.Separator + "5");
  }
}

#else

// Windows names its locales "de-DE"; each has its own separator, whatever the
// user changed in the settings of the locale in use.
TEST(DecimalSeparatorOfLocale, ReadsTheLocalesOwnSeparator) {
  const std::vector<std::pair<const char*, std::string>> Cases = {
      {nullptr, "."},
      {"", "."},
      {"en-US", "."},
      {"de-DE", ","},
      {"fr-FR", ","},
      {"sr-Latn-RS", ","},
      {"no-such-LOCALE", "."},
      {"..\\..\\windows", "."},
  };
  for (const auto& [Name, Separator] : Cases) {
    SCOPED_TRACE(Name == nullptr ? "(none)" : Name);
    EXPECT_EQ(DecimalSeparatorOfLocale(Name), Separator);
  }
}

// The start-up path: what the user's settings say, in the general format too.
// The test command starts this under wine in several locales, each with the
// separator wine must take from it.
TEST(DecimalSeparator, FollowsTheUsersSettings) {
  const char* Expected = std::getenv("NIZ_EXPECTED_SEPARATOR");
  // In an ordinary run the right answer depends on the user's settings, which the test cannot
  // know, so it is skipped rather than failed.
  if (Expected == nullptr) GTEST_SKIP() << "started without a locale of the test's choosing";
  EXPECT_EQ(DecimalSeparator(), Expected);
  EXPECT_EQ(FloatToStr(1.5), std::string("1") + Expected + "5");
}

#endif

}  // namespace
