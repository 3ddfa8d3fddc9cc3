#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/rtl/System.h"

// ---------------------------------------------------------------------------
// Exceptions

EConvertError EConvertError::InvalidInteger(std::string_view Text) {
  std::string Message;
  Message.reserve(Text.size() + 32);
  Message += '\'';
  Message.append(Text.data(), Text.size());
  Message += "' is not a valid integer value";
  return EConvertError(std::move(Message));
}

ERangeError::ERangeError() : Exception("Range check error") {}
EOutOfMemory::EOutOfMemory() : Exception("Out of memory") {}
EInvalidOp::EInvalidOp() : Exception("Invalid floating point operation") {}

// ---------------------------------------------------------------------------
// Text to integer

namespace {

int HexDigitValue(char C) noexcept {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The whole grammar in one pass over the bytes; every index is checked against
// the size, so any byte string (NULs, invalid UTF-8, any length) is safe.
bool ParseInt32(std::string_view S, int32_t& Value) noexcept {
  size_t I = 0;
  const size_t N = S.size();
  while (I < N && S[I] == ' ') ++I;

  bool Negative = false;
  if (I < N && (S[I] == '+' || S[I] == '-')) {
    Negative = S[I] == '-';
    ++I;
  }
  if (I >= N) return false;

  bool Hex = false;
  if (S[I] == '$' || S[I] == 'x' || S[I] == 'X') {
    Hex = true;
    ++I;
  } else if (S[I] == '0' && I + 1 < N && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  if (I >= N) return false;  // a sign or a prefix without digits

  if (Hex) {
    // Leading zeros do not count towards the eight digits of the pattern.
    while (I < N && S[I] == '0') ++I;
    uint32_t Pattern = 0;
    int Significant = 0;
    for (; I < N; ++I) {
      const int D = HexDigitValue(S[I]);
      if (D < 0) return false;
      if (++Significant > 8) return false;
      Pattern = (Pattern << 4) | static_cast<uint32_t>(D);
    }
    // Negation in unsigned arithmetic is modular, and the conversion back to a
    // signed value is too (C++20), so the pattern of -2147483648 stays itself.
    if (Negative) Pattern = 0u - Pattern;
    Value = static_cast<int32_t>(Pattern);
    return true;
  }

  // The magnitude may reach 2147483648 only behind a "-".
  const uint64_t Limit = Negative ? 2147483648u : 2147483647u;
  uint64_t Magnitude = 0;
  for (; I < N; ++I) {
    const char C = S[I];
    if (C < '0' || C > '9') return false;
    Magnitude = Magnitude * 10 + static_cast<uint64_t>(C - '0');
    if (Magnitude > Limit) return false;
  }
  const uint32_t Bits = static_cast<uint32_t>(Magnitude);
  Value = static_cast<int32_t>(Negative ? 0u - Bits : Bits);
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view S, int32_t& Value) noexcept {
  int32_t Parsed = 0;
  if (!ParseInt32(S, Parsed)) return false;
  Value = Parsed;
  return true;
}

int32_t StrToInt(std::string_view S) {
  int32_t Value = 0;
  if (!ParseInt32(S, Value)) throw EConvertError::InvalidInteger(S);
  return Value;
}

// ---------------------------------------------------------------------------
// Integer to text

char* IntToText(char* Out, int64_t Value) noexcept {
  // std::to_chars is locale-independent and writes at most 20 characters here.
  return std::to_chars(Out, Out + 20, Value).ptr;
}

std::string IntToStr(int64_t Value) {
  char Buffer[20];
  char* End = IntToText(Buffer, Value);
  return std::string(Buffer, End);
}

// ---------------------------------------------------------------------------
// The general float format

std::string FloatToStrGeneral(double Value, std::string_view DecimalSeparator) {
  if (Value != Value) return "NAN";
  if (Value == 0) return "0";  // -0 as well
  std::string Text;
  if (Value < 0) {
    Text += '-';
    Value = -Value;
  }
  if (Value > 1.7976931348623157e308) {  // infinity
    Text += "INF";
    return Text;
  }

  // "d.ddddddddddddddde[+-]xx": the 15 significant digits correctly rounded.
  char Buffer[40];
  const auto [End, Error] =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific, 14);
  (void)Error;  // 40 characters always suffice for 15 digits and a 3-digit exponent
  const char* ExponentMark = static_cast<const char*>(std::memchr(Buffer, 'e', End - Buffer));
  int Exponent10 = 0;
  {
    const char* P = ExponentMark + 1;
    if (*P == '+') ++P;
    std::from_chars(P, End, Exponent10);
  }
  char Digits[15];
  int DigitCount = 0;
  for (const char* P = Buffer; P < ExponentMark; ++P)
    if (*P != '.') Digits[DigitCount++] = *P;
  while (DigitCount > 1 && Digits[DigitCount - 1] == '0') --DigitCount;

  // Value = 0.d1d2... * 10^E.
  const int E = Exponent10 + 1;
  if (E >= -3 && E <= 15) {
    if (E >= 1) {
      for (int K = 0; K < E; ++K) Text += K < DigitCount ? Digits[K] : '0';
      if (DigitCount > E) {
        Text += DecimalSeparator;
        Text.append(Digits + E, DigitCount - E);
      }
    } else {
      Text += '0';
      Text += DecimalSeparator;
      Text.append(static_cast<size_t>(-E), '0');
      Text.append(Digits, DigitCount);
    }
  } else {
    Text += Digits[0];
    if (DigitCount > 1) {
      Text += DecimalSeparator;
      Text.append(Digits + 1, DigitCount - 1);
    }
    Text += 'E';
    const int Shown = E - 1;
    char ExponentText[12];
    Text.append(ExponentText, std::to_chars(ExponentText, ExponentText + sizeof ExponentText, Shown).ptr);
  }
  return Text;
}

std::string FloatToStr(double Value) { return FloatToStrGeneral(Value, DecimalSeparator()); }

// ---------------------------------------------------------------------------
// Regional decimal separator

const std::string& DecimalSeparator() {
  static const std::string Separator = System::UserDecimalSeparator();
  return Separator;
}
