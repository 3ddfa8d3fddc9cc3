#include "tests/fuzz/CountTextReference.h"

#include <array>
#include <vector>

namespace CountTextReference {

namespace {

constexpr std::string_view DecimalDigits = "0123456789";
constexpr std::string_view HexDigits = "0123456789abcdefABCDEF";

// Value of one digit already known to be in HexDigits (the upper-case letters
// come six places after their values).
uint32_t DigitValue(char C) {
  const size_t Index = HexDigits.find(C);
  return static_cast<uint32_t>(Index < 16 ? Index : Index - 6);
}

// A non-negative whole number of any size, in 32-bit limbs, least significant
// first. Every digit of the text goes in, leading zeros and all, so the range
// is judged on the value alone and never on how many digits were written.
class TNatural {
 public:
  void MultiplyAdd(uint32_t Factor, uint32_t Addend) {
    uint64_t Carry = Addend;
    for (uint32_t& Limb : Limbs_) {
      const uint64_t Product = uint64_t{Limb} * Factor + Carry;
      Limb = static_cast<uint32_t>(Product);
      Carry = Product >> 32;
    }
    if (Carry != 0) Limbs_.push_back(static_cast<uint32_t>(Carry));
  }

  // The value when it is at most Bound, else nothing.
  std::optional<uint64_t> AtMost(uint64_t Bound) const {
    uint64_t Value = 0;
    for (size_t I = 0; I < Limbs_.size(); ++I) {
      if (Limbs_[I] == 0) continue;
      if (I >= 2) return std::nullopt;
      Value |= uint64_t{Limbs_[I]} << (32 * I);
    }
    if (Value > Bound) return std::nullopt;
    return Value;
  }

 private:
  std::vector<uint32_t> Limbs_;  // no limb at all is zero
};

}  // namespace

std::optional<int32_t> ParseInteger(std::string_view Text) {
  // Leading blanks are the space character only.
  const size_t Start = Text.find_first_not_of(' ');
  if (Start == std::string_view::npos) return std::nullopt;
  std::string_view Rest = Text.substr(Start);

  bool Negative = false;
  if (Rest.front() == '+' || Rest.front() == '-') {
    Negative = Rest.front() == '-';
    Rest.remove_prefix(1);
  }

  bool Hex = false;
  constexpr std::array<std::string_view, 5> Prefixes = {"0x", "0X", "$", "x", "X"};
  for (std::string_view Prefix : Prefixes) {
    if (Rest.starts_with(Prefix)) {
      Hex = true;
      Rest.remove_prefix(Prefix.size());
      break;
    }
  }

  // At least one digit, and nothing but digits up to the end.
  if (Rest.empty() || Rest.find_first_not_of(Hex ? HexDigits : DecimalDigits) !=
                          std::string_view::npos)
    return std::nullopt;

  TNatural Magnitude;
  for (char C : Rest) Magnitude.MultiplyAdd(Hex ? 16 : 10, DigitValue(C));

  constexpr int64_t TwoTo31 = int64_t{1} << 31;
  constexpr int64_t TwoTo32 = int64_t{1} << 32;
  if (!Hex) {
    // The signed value must lie in -2^31 .. 2^31 - 1.
    const std::optional<uint64_t> M = Magnitude.AtMost(Negative ? TwoTo31 : TwoTo31 - 1);
    if (!M) return std::nullopt;
    const int64_t Value = Negative ? -static_cast<int64_t>(*M) : static_cast<int64_t>(*M);
    return static_cast<int32_t>(Value);
  }
  // Eight significant hexadecimal digits are exactly the values below 2^32: a
  // 32-bit two's-complement pattern. A sign in front negates the pattern's
  // value, and -(-2^31) wraps back to -2^31.
  const std::optional<uint64_t> Pattern = Magnitude.AtMost(TwoTo32 - 1);
  if (!Pattern) return std::nullopt;
  int64_t Value = static_cast<int64_t>(*Pattern);
  if (Value >= TwoTo31) Value -= TwoTo32;
  if (Negative) Value = -Value;
  if (Value == TwoTo31) Value = -TwoTo31;
  return static_cast<int32_t>(Value);
}

std::string ConvertMessage(std::string_view Text) {
  std::string Message = "'";
  Message.append(Text);
  Message.append("' is not a valid integer value");
  return Message;
}

TCreateExpectation ExpectCreate(std::string_view Text) {
  const std::optional<int32_t> Count = ParseInteger(Text);
  if (!Count) return {TCreateOutcome::ConvertError, 0};
  if (*Count < 0 || *Count > MaxCount) return {TCreateOutcome::RangeError, 0};
  return {TCreateOutcome::Created, *Count};
}

}  // namespace CountTextReference
