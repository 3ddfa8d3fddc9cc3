/*
 * Draws random steps, plays them on a system and on the reference model side by side, and cuts a
 * failing list down. Replay stops at the first difference and names the part where it showed;
 * Shrink repeats Replay on smaller lists and keeps those that fail in that same part. RandomSteps
 * and LargestCreate both track the text of Edit1, since it decides how large an array a create
 * step makes and so how long a replay takes.
 */
#include "tests/window/Steps.h"

#include <algorithm>

#include "tests/fuzz/CountTextReference.h"

namespace model {

namespace {

// From must not be empty, as size() - 1 would wrap around. The result refers into From, so a
// caller that passes a temporary list has to copy it within the same expression.
template <class T>
const T& Pick(std::mt19937_64& Rng, const std::vector<T>& From) {
  return From[std::uniform_int_distribution<size_t>(0, From.size() - 1)(Rng)];
}

int64_t Uniform(std::mt19937_64& Rng, int64_t Low, int64_t High) {
  return std::uniform_int_distribution<int64_t>(Low, High)(Rng);
}

std::string HexText(std::mt19937_64& Rng, uint64_t Value, int MinDigits) {
  static const char Lower[] = "0123456789abcdef";
  static const char Upper[] = "0123456789ABCDEF";
  std::string Out;
  // Digits come lowest first and go in at the front, each in a random case; the loop runs once
  // even for 0, giving "0". Value 31 with MinDigits 4 becomes "1F", in either case, and is then
  // padded to "001F".
  do {
    const int D = static_cast<int>(Value & 15);
    Out.insert(Out.begin(), Uniform(Rng, 0, 1) ? Upper[D] : Lower[D]);
    Value >>= 4;
  } while (Value != 0);
  while (static_cast<int>(Out.size()) < MinDigits) Out.insert(Out.begin(), '0');
  return Out;
}

constexpr int64_t LargestRandomCount = 40000;

const std::vector<std::string> HexPrefixes = {"$", "x", "X", "0x", "0X"};

std::string Shorten(const std::string& Text) {
  constexpr size_t Shown = 120;
  if (Text.size() <= Shown) return "\"" + Text + "\"";
  return "\"" + Text.substr(0, Shown) + "...\" (" + Decimal(static_cast<int64_t>(Text.size())) +
         " bytes)";
}

// Where two texts first differ, for long list texts.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t I = 0;
  while (I < A.size() && I < B.size() && A[I] == B[I]) ++I;
  const size_t From = I < 20 ? 0 : I - 20;
  return "first difference at byte " + Decimal(static_cast<int64_t>(I)) + ": expected ..." +
         Shorten(A.substr(From, 60)) + ", actual ..." + Shorten(B.substr(From, 60));
}

std::string ElementsText(const std::vector<int32_t>& V) {
  std::string Out = Decimal(static_cast<int64_t>(V.size())) + " elements:";
  for (size_t I = 0; I < V.size() && I < 30; ++I) Out += " " + Decimal(V[I]);
  if (V.size() > 30) Out += " ...";
  return Out;
}

}  // namespace

std::string Describe(const TDivergence& D) {
  return "after step " + Decimal(static_cast<int64_t>(D.StepIndex + 1)) + ", " + D.What +
         ": expected " + D.Expected + ", actual " + D.Actual;
}

// One draw from 0 to 99 is held against rising limits, so the width of a band is its percentage:
// below 30 is 30 in a hundred, 30 to 35 is 6. Moving one limit also changes the share of the band
// after it.
std::string RandomCountText(std::mt19937_64& Rng, bool LargeCounts) {
  const int64_t Kind = Uniform(Rng, 0, 99);
  if (Kind < 30) return Decimal(Uniform(Rng, 0, 40));
  if (Kind < 36) return Decimal(Uniform(Rng, 0, 2000));
  // A third of the draws of 36 give a large count; the others fall through to the zeros below.
  // Without LargeCounts the extra draw is not made, so the same seed then yields a different
  // sequence.
  if (Kind < 37 && LargeCounts && Uniform(Rng, 0, 2) == 0) return Decimal(Uniform(Rng, 10000, 40000));
  if (Kind < 42) return Pick<std::string>(Rng, {"0", "-0", "+0", "000", "$0", "0x0", "-$0", "X00000000"});
  if (Kind < 52) {  // hexadecimal with each prefix, digits of either case
    const uint64_t Value = Uniform(Rng, 0, Uniform(Rng, 0, 1) ? 40 : 2000);
    std::string Text = Pick(Rng, HexPrefixes) + HexText(Rng, Value, static_cast<int>(Uniform(Rng, 1, 8)));
    if (Uniform(Rng, 0, 3) == 0) Text.insert(0, "+");
    return Text;
  }
  if (Kind < 55) {  // nine significant hexadecimal digits, or eight with leading zeros
    const bool Nine = Uniform(Rng, 0, 1);
    const uint64_t Value = Nine ? Uniform(Rng, 0x100000000LL, 0xFFFFFFFFFLL) : Uniform(Rng, 0, 30);
    return Pick(Rng, HexPrefixes) + HexText(Rng, Value, Nine ? 9 : static_cast<int>(Uniform(Rng, 9, 12)));
  }
  if (Kind < 58)  // patterns of negative values, and their negations
    return Pick<std::string>(Rng, {"$FFFFFFFF", "0xffffffff", "-$FFFFFFFF", "-0X0000001F", "$80000000",
                                   "-$80000000", "-x7FFFFFFF", "$7fffffff", "-$FFFFFFF0", "$20000000",
                                   "-$1FFFFFFF"});
  if (Kind < 64)  // leading spaces are accepted
    return std::string(Uniform(Rng, 1, 4), ' ') +
           (Uniform(Rng, 0, 2) ? Decimal(Uniform(Rng, 0, 40)) : "$" + HexText(Rng, Uniform(Rng, 0, 40), 1));
  if (Kind < 70) {  // something after the last digit
    return Decimal(Uniform(Rng, 0, 40)) +
           Pick<std::string>(Rng, {" ", "  ", "\t", "a", "x", ".", ",5", "\n", "-", "+", "\xc2\xa0"});
  }
  if (Kind < 75) {  // signs
    const std::string Sign = Uniform(Rng, 0, 1) ? "+" : "-";
    return Sign + Decimal(Uniform(Rng, 0, 40));
  }
  // 4294967301 is 2^32 + 5: a parser that dropped the high bits would take it for 5.
  if (Kind < 80)  // at and past the ends of the range
    return Pick<std::string>(Rng, {"2147483647", "2147483648", "-2147483648", "-2147483649", "536870912",
                                   "4294967296", "4294967301", "99999999999999999999999",
                                   "-99999999999999999999", "00000000000000000000000007",
                                   "1000000000", "-1"});
  if (Kind < 85)  // text beyond ASCII
    return Pick<std::string>(Rng, {"\xd0\xbf\xd0\xb5\xd1\x82", "\xef\xbc\x95", "5\xc2\xa0", "\xc2\xa0" "5",
                                   "\xd9\xa5", "5\xe2\x82\xac", "\xc5\xbe", "\xf0\x9f\x98\x80",
                                   "1\xe2\x80\x8b" "2", "\xe2\x88\x92" "5"});
  if (Kind < 90)  // no digits
    return Pick<std::string>(Rng, {"", " ", "   ", "+", "-", "$", "x", "X", "0x", "0X", "-$", "+0X", " $",
                                   "- "});
  return Pick<std::string>(Rng, {"\t5", "5\n", "1e3", "1.5", "0b101", "--5", "+-5", "$ 5", "0x-5",
                                 " +$1f", "$+1", "0 x1", "00x1", "$$1", "x0x1", "1_000", "0o7",
                                 "\x7f", "5\x01"});
}

std::string RandomBoxText(std::mt19937_64& Rng) {
  static const std::vector<std::string> Pieces = {
      "0", "1", "7", "42", " ", "  ", "a", "Z", "-", "$", ".", ",", "x",
      "\xc5\xa1", "\xd0\xb6", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "radi", "kreiraj"};
  std::string Out;
  const int64_t N = Uniform(Rng, 0, 6);
  // Pieces are whole characters, so the joined text stays valid UTF-8, which input::Type relies on
  // when it splits text into keys.
  for (int64_t I = 0; I < N; ++I) Out += Pick(Rng, Pieces);
  return Out;
}

// Count decides just where the list ends: from the same generator state a shorter list is the
// beginning of a longer one, so a failure after step n can be had again with n steps.
std::vector<TStep> RandomSteps(std::mt19937_64& Rng, size_t Count, bool LargeCounts) {
  std::vector<TStep> Steps;
  Steps.reserve(Count);
  auto AnyWay = [&] { return Uniform(Rng, 0, 2) == 0 ? TWay::Direct : TWay::Events; };
  std::string Edit1;  // only these steps write it: the program only reads it
  for (size_t I = 0; I < Count; ++I) {
    TStep S;
    const int64_t Kind = Uniform(Rng, 0, 99);
    if (Kind < 24) {
      S.Kind = TStepKind::SetText;
      S.Box = 1;
      S.Text = RandomCountText(Rng, LargeCounts);
      S.Way = AnyWay();
    } else if (Kind < 26) {
      S.Kind = TStepKind::AppendText;
      S.Box = 1;
      S.Text = Pick<std::string>(Rng, {"0", "5", " ", "x", "F", "\xc5\xbe"});
      // Digits typed one after another would let the count grow without bound.
      const std::optional<int32_t> Count = CountTextReference::ParseInteger(Edit1 + S.Text);
      if (Count && *Count > (LargeCounts ? LargestRandomCount : 2000)) S.Text = " ";
      S.Way = TWay::Events;
    } else if (Kind < 44) {
      S.Kind = TStepKind::Create;
      S.Way = AnyWay();
    } else if (Kind < 56) {
      S.Kind = TStepKind::Select;
      S.Item = static_cast<int>(Uniform(Rng, 0, 3));
      S.Way = AnyWay();
      // About one select in twelve clears the choice; this overrides the way drawn above, as no
      // button stands for -1.
      if (Uniform(Rng, 0, 11) == 0) S.Item = -1, S.Way = TWay::Direct;  // no item at all
    } else if (Kind < 88) {
      S.Kind = TStepKind::Run;
      S.Way = AnyWay();
    } else if (Kind < 94) {
      S.Kind = TStepKind::SetText;
      S.Box = static_cast<int>(Uniform(Rng, 2, 6));
      S.Text = RandomBoxText(Rng);
      S.Way = AnyWay();
    } else {
      S.Kind = TStepKind::AppendText;
      S.Box = static_cast<int>(Uniform(Rng, 2, 6));
      S.Text = RandomBoxText(Rng);
      S.Way = TWay::Events;
    }
    // Has to run once S.Text is final and before S is moved into the list, or the next typed digit
    // would be judged against the wrong text.
    if (S.Box == 1 && S.Kind == TStepKind::SetText) Edit1 = TextSetBy(S);
    if (S.Box == 1 && S.Kind == TStepKind::AppendText) Edit1 += S.Text;
    Steps.push_back(std::move(S));
  }
  return Steps;
}

// Follows the steps that write Edit1 without running a system. Setting "12", typing "0" and
// creating gives 120; a create whose text is no count, negative or above MaxCount is passed over.
int64_t LargestCreate(std::span<const TStep> Steps) {
  std::string Edit1;
  int64_t Largest = -1;
  for (const TStep& S : Steps) {
    if (S.Kind == TStepKind::SetText && S.Box == 1) Edit1 = TextSetBy(S);
    if (S.Kind == TStepKind::AppendText && S.Box == 1) Edit1 += S.Text;
    if (S.Kind != TStepKind::Create) continue;
    const std::optional<int32_t> Count = CountTextReference::ParseInteger(Edit1);
    if (Count && *Count >= 0 && *Count <= CountTextReference::MaxCount && *Count > Largest) Largest = *Count;
  }
  return Largest;
}

std::optional<TDivergence> Replay(TSystem& System, std::span<const TStep> Steps,
                                  const std::string& Separator,
                                  const std::function<void(size_t)>& OnStep) {
  TModel Model(Separator);
  System.Reset();
  for (size_t I = 0; I < Steps.size(); ++I) {
    const TExpectation Expect = Model.Step(Steps[I]);
    System.Apply(Steps[I]);
    TObservation Seen = System.Observe();
    auto Diverged = [&](std::string What, std::string Expected, std::string Actual) {
      return TDivergence{I, std::move(What), std::move(Expected), std::move(Actual)};
    };
    if (Expect.NewCount) {
      // The drawn numbers are the program's; check what the rules fix about them
      // and take them over.
      if (Seen.ElementCount != *Expect.NewCount || static_cast<int64_t>(Seen.Elements.size()) != *Expect.NewCount)
        return Diverged("ElementCount after \"kreiraj\"", Decimal(*Expect.NewCount),
                        Decimal(Seen.ElementCount) + " (Elements has " +
                            Decimal(static_cast<int64_t>(Seen.Elements.size())) + ")");
      for (size_t K = 0; K < Seen.Elements.size(); ++K)
        if (Seen.Elements[K] < 0 || Seen.Elements[K] > 99)
          return Diverged("element " + Decimal(static_cast<int64_t>(K)), "a value 0..99",
                          Decimal(Seen.Elements[K]));
      // Has to come before the comparison of Elements below, which would otherwise set the new
      // array against a model that does not know its numbers.
      Model.Adopt(Seen.Elements);
    }
    const TScreen& Want = Model.Screen();
    std::vector<std::string> WantBoxes;
    if (Expect.ErrorBox) WantBoxes.push_back(*Expect.ErrorBox);
    if (Seen.ErrorBoxes != WantBoxes) {
      auto Show = [](const std::vector<std::string>& B) {
        std::string Out = B.empty() ? "no box" : "";
        for (const auto& T : B) Out += (Out.empty() ? "box " : ", box ") + Shorten(T);
        return Out;
      };
      return Diverged("error box", Show(WantBoxes), Show(Seen.ErrorBoxes));
    }
    // The order of these comparisons decides which part a divergence is named after when several
    // differ, and Shrink matches on that name.
    for (int Box = 1; Box <= 6; ++Box)
      if (Seen.Edit[Box] != Want.Edit[Box])
        return Diverged("Edit" + Decimal(Box), Shorten(Want.Edit[Box]),
                        Shorten(Seen.Edit[Box]) + "; " + FirstDifference(Want.Edit[Box], Seen.Edit[Box]));
    if (Seen.ItemIndex != Want.ItemIndex)
      return Diverged("ItemIndex", Decimal(Want.ItemIndex), Decimal(Seen.ItemIndex));
    if (Seen.ElementCount != static_cast<int64_t>(Want.Elements.size()) || Seen.Elements != Want.Elements)
      return Diverged("Elements", ElementsText(Want.Elements),
                      ElementsText(Seen.Elements) + " (ElementCount " + Decimal(Seen.ElementCount) + ")");
    if (OnStep) OnStep(I);
  }
  return std::nullopt;
}

std::vector<TStep> Shrink(TSystem& System, std::vector<TStep> Steps, const TDivergence& First,
                          const std::string& Separator, int MaxReplays) {
  // Nothing after the diverging step matters.
  Steps.resize(std::min(Steps.size(), First.StepIndex + 1));
  int Replays = 0;
  // Dropping a step can join typed digits into a count far larger than any the
  // run created, whose array and lists would make each replay long: such
  // candidates are not tried.
  const int64_t Largest = LargestCreate(Steps);
  auto StillFails = [&](std::vector<TStep>& Candidate) {
    if (LargestCreate(Candidate) > Largest) return false;
    ++Replays;
    const std::optional<TDivergence> D = Replay(System, Candidate, Separator);
    // A failure in another part is rejected, so that the list does not drift to a different fault.
    if (!D || D->What != First.What) return false;
    // A candidate can fail before its end: a divergence at index 3 of 10 steps leaves 4 steps.
    Candidate.resize(D->StepIndex + 1);
    return true;
  };
  size_t Parts = 2;
  while (Steps.size() >= 2 && Replays < MaxReplays) {
    // Rounded up so that the parts cover the whole list: 7 steps in 2 parts give chunks of 4 and
    // 3, and the min below stops the last chunk at the end.
    const size_t Chunk = (Steps.size() + Parts - 1) / Parts;
    bool Reduced = false;
    for (size_t Start = 0; Start < Steps.size() && Replays < MaxReplays; Start += Chunk) {
      std::vector<TStep> Candidate(Steps.begin(), Steps.begin() + Start);
      Candidate.insert(Candidate.end(), Steps.begin() + std::min(Steps.size(), Start + Chunk), Steps.end());
      if (StillFails(Candidate)) {
        Steps = std::move(Candidate);
        // The search starts over on the shorter list with one part fewer, but at least 2, so that
        // a chunk is never the whole list.
        Parts = std::max<size_t>(Parts - 1, 2);
        Reduced = true;
        break;
      }
    }
    if (!Reduced) {
      // With as many parts as steps the chunks were single steps, and no tried one could go, so
      // the list is done. Otherwise the chunks get finer: 7 steps go from 2 parts to 4 and then to
      // 7.
      if (Parts >= Steps.size()) break;
      Parts = std::min(Steps.size(), Parts * 2);
    }
  }
  return Steps;
}

}  // namespace model
