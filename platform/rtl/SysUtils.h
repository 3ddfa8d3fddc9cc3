// The run-time library's exceptions and text conversions.
//
// Every conversion here is independent of the process locale: the one regional
// value that changes output, the decimal separator, is read once by
// DecimalSeparator() and passed in explicitly where a caller wants another one.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// Base of every error the run-time and form libraries raise. Message is what the
// default error report shows.
class Exception : public std::exception {
 public:
  explicit Exception(std::string Message) : Message_(std::move(Message)) {}
  const std::string& Message() const noexcept { return Message_; }
  const char* what() const noexcept override { return Message_.c_str(); }

 private:
  std::string Message_;
};

// "'<text>' is not a valid integer value"
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  static EConvertError InvalidInteger(std::string_view Text);
};

// "Range check error"
class ERangeError : public Exception {
 public:
  ERangeError();
};

// "Out of memory"
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
};

// "Invalid floating point operation"
class EInvalidOp : public Exception {
 public:
  EInvalidOp();
};

// Text to 32-bit signed integer: leading spaces (not tabs), one optional sign,
// then decimal digits in the 32-bit signed range, or up to eight significant
// hexadecimal digits behind "$", "x", "X", "0x" or "0X" taken as a two's
// complement pattern (negated after "-"). Nothing may follow the last digit.
// Any other text raises EConvertError quoting the text whole.
int32_t StrToInt(std::string_view S);

// Same rules; returns false instead of raising.
bool TryStrToInt(std::string_view S, int32_t& Value) noexcept;

// Decimal text: no leading zeros, "-" for negatives, no group separators.
std::string IntToStr(int64_t Value);

// Writes the decimal text of Value at Out and returns the end. Out needs room for
// 20 characters.
char* IntToText(char* Out, int64_t Value) noexcept;

// The general number format with 15 significant digits: fixed notation when the
// decimal exponent e (value = 0.d1d2... * 10^e) lies in -3..15, otherwise
// d1[sep d2...]E[-]n. Trailing zeros dropped, no group separators.
std::string FloatToStrGeneral(double Value, std::string_view DecimalSeparator);

// Same, with the separator of the user's regional settings.
std::string FloatToStr(double Value);

// The decimal separator of the user's regional settings (on POSIX the numeric
// category of the locale named by LC_ALL, LC_NUMERIC or LANG; on Windows the
// user's settings), read on first use, which is during start-up. "." when none
// is set or it cannot be loaded. One character, possibly several bytes of UTF-8.
const std::string& DecimalSeparator();

// Reads the separator of a locale by name (POSIX "de_DE.UTF-8", Windows
// "de-DE") as the rule above does; exposed so that tests can try names without
// changing the process environment.
std::string DecimalSeparatorOfLocale(const char* LocaleName);
