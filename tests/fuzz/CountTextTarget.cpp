// Fuzz target for the count text: every input is a text as typed into the count
// box. StrToInt, TryStrToInt and both forms of CreateElements must do exactly what
// the independent reference says. Any difference prints the input, the expected
// and the actual outcome and aborts, so that the fuzzer keeps the input; the same
// function replays the committed corpus in the normal test run.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/CountTextReference.h"

namespace {

using CountTextReference::TCreateOutcome;

// Valid counts above this are left out of the CreateElements comparison: each
// would allocate and fill up to 2 GiB three times over, and every valid count
// takes the same path, so the larger ones would only cost time and memory (at
// 100000 a run is four times slower). Their conversion is still compared, and
// every refused count (negative, above 536870911, or not a number) goes through
// CreateElements whatever its size, since a refusal allocates nothing.
constexpr int32_t MaxComparedCount = 10000;

// The count of the array that a refusal must leave alone. Refusals are judged
// against an array with elements in it, not just the empty one, so that a
// refusal that clears or shrinks the array shows.
constexpr std::string_view PreviousCountText = "5";

std::string Quoted(std::string_view Bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Out = "\"";
  for (unsigned char C : Bytes) {
    if (C >= 0x20 && C < 0x7f && C != '"' && C != '\\') {
      Out += static_cast<char>(C);
    } else {
      Out += "\\x";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    }
  }
  return Out + "\"";
}

std::string Decimal(int64_t Value) {
  char Buffer[24];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

void Write(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stderr); }

[[noreturn]] void Mismatch(std::string_view Input, std::string_view Check,
                           std::string_view Expected, std::string_view Actual) {
  Write("count text mismatch in " + std::string(Check) + "\n");
  Write("  input (" + Decimal(static_cast<int64_t>(Input.size())) + " bytes): " + Quoted(Input) + "\n");
  Write("  expected: " + std::string(Expected) + "\n");
  Write("  actual:   " + std::string(Actual) + "\n");
  std::fflush(stderr);
  std::abort();
}

// What a call did: returned, or raised which exception with which message.
struct TObserved {
  enum TKind { Returned, ConvertError, RangeError, OutOfMemory, OtherException, Foreign } Kind;
  std::string Message;

  std::string Describe() const {
    switch (Kind) {
      case Returned: return "returned";
      case ConvertError: return "EConvertError " + Quoted(Message);
      case RangeError: return "ERangeError " + Quoted(Message);
      case OutOfMemory: return "EOutOfMemory " + Quoted(Message);
      case OtherException: return "other Exception " + Quoted(Message);
      case Foreign: return "non-library exception " + Quoted(Message);
    }
    return "?";
  }
  bool operator==(const TObserved&) const = default;
};

template <class TCall>
TObserved Observe(TCall&& Call) {
  try {
    Call();
    return {TObserved::Returned, {}};
  } catch (const EConvertError& E) {
    return {TObserved::ConvertError, E.Message()};
  } catch (const ERangeError& E) {
    return {TObserved::RangeError, E.Message()};
  } catch (const EOutOfMemory& E) {
    return {TObserved::OutOfMemory, E.Message()};
  } catch (const Exception& E) {
    return {TObserved::OtherException, E.Message()};
  } catch (const std::exception& E) {
    return {TObserved::Foreign, E.what()};
  } catch (...) {
    return {TObserved::Foreign, "(not a std::exception)"};
  }
}

std::string DescribeValue(const std::optional<int32_t>& Value) {
  return Value ? "value " + Decimal(*Value) : "not a valid integer";
}

void CheckConversion(std::string_view Text, const std::optional<int32_t>& Expected) {
  int32_t Value = 0;
  const TObserved Raised = Observe([&] { Value = StrToInt(Text); });
  const TObserved ExpectedRaised =
      Expected ? TObserved{TObserved::Returned, {}}
               : TObserved{TObserved::ConvertError, CountTextReference::ConvertMessage(Text)};
  if (Raised != ExpectedRaised || (Expected && Value != *Expected))
    Mismatch(Text, "StrToInt",
             Expected ? "returns " + Decimal(*Expected) : ExpectedRaised.Describe(),
             Raised.Kind == TObserved::Returned ? "returns " + Decimal(Value) : Raised.Describe());

  int32_t TryValue = 0;
  const bool Ok = TryStrToInt(Text, TryValue);
  if (Ok != Expected.has_value() || (Ok && TryValue != *Expected))
    Mismatch(Text, "TryStrToInt", DescribeValue(Expected),
             Ok ? "true, value " + Decimal(TryValue) : "false");
}

std::string DescribeArray(int32_t Count, std::span<const int32_t> Values) {
  std::string Out = "ElementCount " + Decimal(Count) + ", " +
                    Decimal(static_cast<int64_t>(Values.size())) + " elements";
  const size_t Shown = std::min<size_t>(Values.size(), 8);
  if (Shown > 0) Out += ":";
  for (size_t I = 0; I < Shown; ++I) Out += " " + Decimal(Values[I]);
  if (Shown < Values.size()) Out += " ...";
  return Out;
}

std::span<const int32_t> Current() { return Elements; }

bool SameArray(int32_t Count, const std::vector<int32_t>& Values) {
  const std::span<const int32_t> Now = Current();
  return ElementCount == Count && Now.size() == Values.size() &&
         std::equal(Now.begin(), Now.end(), Values.begin());
}

bool AllDigits(std::span<const int32_t> Values) {
  return std::all_of(Values.begin(), Values.end(), [](int32_t V) { return V >= 0 && V <= 99; });
}

TObserved ExpectedRaise(std::string_view Text, TCreateOutcome Outcome) {
  switch (Outcome) {
    case TCreateOutcome::ConvertError:
      return {TObserved::ConvertError, CountTextReference::ConvertMessage(Text)};
    case TCreateOutcome::RangeError: return {TObserved::RangeError, "Range check error"};
    case TCreateOutcome::Created: break;
  }
  return {TObserved::Returned, {}};
}

// CreateElements(Text): a refusal leaves count and elements exactly as before; a
// success leaves the new count and only values 0..99.
void CheckCreate(std::string_view Text, const CountTextReference::TCreateExpectation& Expected) {
  const int32_t CountBefore = ElementCount;
  const std::vector<int32_t> Before(Current().begin(), Current().end());
  const TObserved Expect = ExpectedRaise(Text, Expected.Outcome);

  const TObserved Actual = Observe([&] { CreateElements(Text); });
  if (Actual != Expect) Mismatch(Text, "CreateElements", Expect.Describe(), Actual.Describe());

  if (Expected.Outcome == TCreateOutcome::Created) {
    if (ElementCount != Expected.Count || Current().size() != static_cast<size_t>(Expected.Count) ||
        !AllDigits(Current()))
      Mismatch(Text, "CreateElements (array after success)",
               "ElementCount " + Decimal(Expected.Count) + ", as many elements, each 0..99",
               DescribeArray(ElementCount, Current()));
  } else if (!SameArray(CountBefore, Before)) {
    Mismatch(Text, "CreateElements (array after refusal)", DescribeArray(CountBefore, Before),
             DescribeArray(ElementCount, Current()));
  }
}

// CreateElements(Text, Publish): Publish sees the new elements while the old
// array is still in place; the array is replaced by exactly what was published,
// and only when Publish returns. A Publish that raises leaves everything as
// before and its error reaches the caller. Refused texts never publish.
void CheckCreatePublished(std::string_view Text,
                          const CountTextReference::TCreateExpectation& Expected,
                          bool PublishFails) {
  const int32_t CountBefore = ElementCount;
  const std::vector<int32_t> Before(Current().begin(), Current().end());
  const bool Creates = Expected.Outcome == TCreateOutcome::Created;
  const std::string Check = PublishFails ? "CreateElements with a failing Publish"
                                         : "CreateElements with Publish";

  int Calls = 0;
  bool OldArrayInPlace = true;
  std::vector<int32_t> Published;
  const TObserved Actual = Observe([&] {
    CreateElements(Text, [&](std::span<const int32_t> NewElements) {
      ++Calls;
      Published.assign(NewElements.begin(), NewElements.end());
      OldArrayInPlace = OldArrayInPlace && SameArray(CountBefore, Before);
      if (PublishFails) throw EOutOfMemory();
    });
  });

  const TObserved Expect = !Creates      ? ExpectedRaise(Text, Expected.Outcome)
                           : PublishFails ? TObserved{TObserved::OutOfMemory, "Out of memory"}
                                          : TObserved{TObserved::Returned, {}};
  if (Actual != Expect) Mismatch(Text, Check, Expect.Describe(), Actual.Describe());
  if (Calls != (Creates ? 1 : 0))
    Mismatch(Text, Check + " (Publish calls)", Creates ? "1" : "0", Decimal(Calls));
  if (!OldArrayInPlace)
    Mismatch(Text, Check + " (array while publishing)", DescribeArray(CountBefore, Before),
             "already changed");
  if (Creates && (Published.size() != static_cast<size_t>(Expected.Count) || !AllDigits(Published)))
    Mismatch(Text, Check + " (published elements)",
             Decimal(Expected.Count) + " elements, each 0..99",
             DescribeArray(static_cast<int32_t>(Published.size()), Published));

  if (Creates && !PublishFails) {
    if (!SameArray(Expected.Count, Published))
      Mismatch(Text, Check + " (array after success)",
               "the published " + DescribeArray(Expected.Count, Published),
               DescribeArray(ElementCount, Current()));
  } else if (!SameArray(CountBefore, Before)) {
    Mismatch(Text, Check + " (array after refusal)", DescribeArray(CountBefore, Before),
             DescribeArray(ElementCount, Current()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  const std::optional<int32_t> Value = CountTextReference::ParseInteger(Text);
  CheckConversion(Text, Value);

  const CountTextReference::TCreateExpectation Expected = CountTextReference::ExpectCreate(Text);
  if (Expected.Outcome == TCreateOutcome::Created && Expected.Count > MaxComparedCount) return 0;
  if (Expected.Outcome != TCreateOutcome::Created && ElementCount == 0)
    CheckCreate(PreviousCountText, CountTextReference::ExpectCreate(PreviousCountText));
  CheckCreatePublished(Text, Expected, /*PublishFails=*/true);
  CheckCreate(Text, Expected);
  CheckCreatePublished(Text, Expected, /*PublishFails=*/false);
  return 0;
}
