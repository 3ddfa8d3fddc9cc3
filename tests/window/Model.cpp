/*
 * Predicts what the window shows after each step, in integer and text code of its own.
 * TModel::Step changes the boxes, selection and array held in Screen_ and returns either an error
 * text, a new count or neither. The numbers a "kreiraj" draws cannot be predicted, so after a
 * NewCount the caller passes them to Adopt before the next step; until then the old array stays in
 * force. Later "radi" steps read that array in its current order, which sorting changes. The free
 * functions keep no state between calls.
 */
#include "tests/window/Model.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <locale.h>

#include "tests/fuzz/CountTextReference.h"

namespace model {

std::string Decimal(int64_t Value) {
  // Negating after the conversion to unsigned is defined even for INT64_MIN, whose magnitude 2^63
  // does not fit in int64_t.
  uint64_t Magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  std::string Reversed;
  // Digits come out lowest first, so 42 is built as "24" and reversed on return. The body runs
  // once even for 0, which gives "0".
  do {
    Reversed.push_back(static_cast<char>('0' + Magnitude % 10));
    Magnitude /= 10;
  } while (Magnitude != 0);
  if (Value < 0) Reversed.push_back('-');
  return {Reversed.rbegin(), Reversed.rend()};
}

std::string List(std::span<const int32_t> Values) {
  std::string Out;
  for (int32_t V : Values) Out += "  " + Decimal(V);
  return Out;
}

std::string MeanText(double Value, std::string_view Separator) {
  // Negative zero compares equal to 0 too, so it gets no sign.
  if (Value == 0) return "0";
  std::string Out;
  if (Value < 0) {
    Out = "-";
    Value = -Value;
  }
  // The 15 rounded digits, from the C library in the C locale (this thread only).
  char Buffer[64];
  locale_t C = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t Old = uselocale(C);
  // One digit before the point and 14 after make 15. Rounding may carry into the exponent:
  // 9.999999999999999 prints as 1.00000000000000e+01 and ends as "10".
  std::snprintf(Buffer, sizeof Buffer, "%.14e", Value);
  // The old locale goes back before C is freed, because a locale still in use must not be freed.
  uselocale(Old);
  freelocale(C);
  // Buffer: d.dddddddddddddde[+-]n
  std::string Digits(1, Buffer[0]);
  const char* P = Buffer + 2;
  while (*P != 'e') Digits.push_back(*P++);
  ++P;
  const bool NegativeExponent = *P == '-';
  ++P;
  int Exponent = 0;
  while (*P != '\0') Exponent = Exponent * 10 + (*P++ - '0');
  if (NegativeExponent) Exponent = -Exponent;
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  const int E = Exponent + 1;  // value = 0.d1d2... * 10^E
  // 0.0001 has E = -3 and stays in plain notation, while 0.00001 has E = -4 and becomes "1E-5". At
  // the upper end 999999999999999 has E = 15 and 1e15 has E = 16.
  if (E >= -3 && E <= 15) {
    if (E >= 1) {
      std::string Whole = Digits.substr(0, std::min<size_t>(Digits.size(), E));
      // Restores zeros stripped above: 100 leaves Digits "1" with E = 3, padded to "100".
      Whole.resize(E, '0');
      Out += Whole;
      if (Digits.size() > static_cast<size_t>(E)) {
        Out += Separator;
        Out += Digits.substr(E);
      }
    } else {
      Out += "0";
      Out += Separator;
      // For 0.0001, E = -3 gives three zeros between the separator and the digit.
      Out += std::string(-E, '0');
      Out += Digits;
    }
  } else {
    Out += Digits[0];
    if (Digits.size() > 1) {
      Out += Separator;
      Out += Digits.substr(1);
    }
    Out += "E";
    if (E - 1 < 0) Out += "-";
    Out += Decimal(E - 1 < 0 ? 1 - E : E - 1);
  }
  return Out;
}

double Mean(std::span<const int32_t> Values) {
  // A 64-bit total keeps the sum exact where 32 bits could overflow. Empty input would give 0.0 /
  // 0, which is NaN, so Step tests for it first.
  int64_t Total = 0;
  for (int32_t V : Values) Total += V;
  return static_cast<double>(Total) / static_cast<double>(Values.size());
}

int64_t SumDivisibleBy3AtEven(std::span<const int32_t> Values) {
  int64_t Sum = 0;
  // Positions count in the current order, so {5, 9, 3} gives 3 but {9, 5, 3} gives 12.
  for (size_t I = 0; I < Values.size(); I += 2)
    if (Values[I] % 3 == 0) Sum += Values[I];
  return Sum;
}

std::string BoxText(std::string_view Message) {
  std::string Out(Message);
  // Compares byte values, so a text ending in '!', a space or '.' gets no period. The cast keeps
  // bytes from 0x80 up above '.' where char is signed.
  if (!Out.empty() && static_cast<unsigned char>(Out.back()) > '.') Out += ".";
  return Out;
}

namespace {

// The limit counts bytes and may split a UTF-8 character, but bytes outside printable ASCII are
// escaped one by one, a line feed as \x0a.
std::string Quote(std::string_view Text) {
  constexpr size_t Shown = 60;
  std::string Out = "\"";
  for (size_t I = 0; I < Text.size() && I < Shown; ++I) {
    const unsigned char C = Text[I];
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += static_cast<char>(C);
    } else if (C >= 0x20 && C < 0x7F) {
      Out += static_cast<char>(C);
    } else {
      static const char Hex[] = "0123456789abcdef";
      Out += "\\x";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    }
  }
  Out += "\"";
  if (Text.size() > Shown) Out += " (" + Decimal(static_cast<int64_t>(Text.size())) + " bytes)";
  return Out;
}

}  // namespace

std::string Describe(const TStep& S) {
  const bool Events = S.Way == TWay::Events;
  switch (S.Kind) {
    case TStepKind::SetText:
      return (Events ? "paste " + Quote(S.Text) + " over all of Edit" + Decimal(S.Box)
                     : "set Edit" + Decimal(S.Box) + " to " + Quote(S.Text));
    case TStepKind::AppendText:
      return "type " + Quote(S.Text) + " at the end of Edit" + Decimal(S.Box);
    case TStepKind::Create:
      return Events ? "click \"kreiraj\" with the mouse" : "press \"kreiraj\"";
    case TStepKind::Select:
      if (S.Item < 0) return "clear the selection";
      return (Events ? "click item " : "select item ") + Decimal(S.Item);
    case TStepKind::Run:
      return Events ? "click \"radi\" with the mouse" : "press \"radi\"";
  }
  return "?";
}

std::string TextSetBy(const TStep& S) {
  if (S.Way == TWay::Direct) return S.Text;
  // Without a line break find_first_of returns npos, and substr then keeps the whole text.
  return S.Text.substr(0, S.Text.find_first_of("\r\n"));
}

TExpectation TModel::Step(const TStep& S) {
  TExpectation Expect;
  auto& Edit = Screen_.Edit;
  auto& Elements = Screen_.Elements;
  switch (S.Kind) {
    case TStepKind::SetText:
      Edit[S.Box] = TextSetBy(S);
      break;
    case TStepKind::AppendText:
      Edit[S.Box] += S.Text;
      break;
    case TStepKind::Select:
      Screen_.ItemIndex = S.Item >= 0 && S.Item <= 3 ? S.Item : -1;
      break;
    case TStepKind::Create: {
      using CountTextReference::TCreateOutcome;
      const CountTextReference::TCreateExpectation Create = CountTextReference::ExpectCreate(Edit[1]);
      if (Create.Outcome == TCreateOutcome::ConvertError)
        Expect.ErrorBox = BoxText(CountTextReference::ConvertMessage(Edit[1]));
      else if (Create.Outcome == TCreateOutcome::RangeError)
        Expect.ErrorBox = BoxText("Range check error");
      else
        Expect.NewCount = Create.Count;
      break;
    }
    case TStepKind::Run:
      switch (Screen_.ItemIndex) {
        case 0:
          // Sorts the stored array itself, so later sums and maxima see the new order, while Edit2
          // still lists the drawn one.
          std::sort(Elements.begin(), Elements.end(), std::greater<int32_t>());
          Edit[3] = List(Elements);
          break;
        case 1:
          Edit[4] = Decimal(SumDivisibleBy3AtEven(Elements));
          break;
        case 2:
          if (Elements.empty()) {
            Expect.ErrorBox = BoxText("Range check error");
          } else {
            int32_t Max = Elements[0];
            for (size_t I = 2; I < Elements.size(); I += 2) Max = std::max(Max, Elements[I]);
            Edit[5] = Decimal(Max);
          }
          break;
        case 3:
          if (Elements.empty())
            Expect.ErrorBox = BoxText("Invalid floating point operation");
          else
            Edit[6] = MeanText(Mean(Elements), Separator_);
          break;
        default:
          break;  // no item: nothing happens
      }
      break;
  }
  return Expect;
}

void TModel::Adopt(std::vector<int32_t> NewElements) {
  Screen_.Elements = std::move(NewElements);
  // An empty array still leaves a single space in Edit2. The result boxes keep their old texts.
  Screen_.Edit[2] = " " + List(Screen_.Elements);
}

}  // namespace model
