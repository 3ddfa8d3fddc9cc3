// "kreiraj" with a count whose array or whose list text cannot be had: in a
// child process whose address space is limited to what it uses plus a little,
// the click shows "Out of memory." in the error box, and the array, Edit2 and
// every result box are afterwards as they were before the click; the window
// then goes on working under the same limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "numbers/Numbers.h"
#include "tests/rtl/ChildProcess.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;

size_t AddressSpaceInUse() { return MemoryInUse().AddressSpace; }

// What differs between two observations of the window, "" when nothing.
std::string Differences(const TObservation& Before, const TObservation& After) {
  std::string Out;
  for (int Box = 1; Box <= 6; ++Box)
    if (Before.Edit[Box] != After.Edit[Box]) Out += " Edit" + std::to_string(Box);
  if (Before.ItemIndex != After.ItemIndex) Out += " ItemIndex";
  if (Before.ElementCount != After.ElementCount) Out += " ElementCount";
  if (Before.Elements != After.Elements) Out += " Elements";
  return Out;
}

std::string Boxes(const TObservation& O) {
  std::string Out;
  for (const auto& B : O.ErrorBoxes) Out += "[" + B + "]";
  return Out.empty() ? "no box" : Out;
}

// In the child: a window with an array whose sorted order differs from the
// drawn one and a result in every box; then the click under the limit.
std::string CreateUnderLimit(const std::string& CountText, size_t Headroom) {
  Application->Initialize();
  TRealWindow Window;
  auto Do = [&](TStepKind Kind, int BoxOrItem = 1, std::string Text = "") {
    TStep S;
    S.Kind = Kind;
    S.Box = S.Item = BoxOrItem;
    S.Text = std::move(Text);
    S.Way = TWay::Events;
    Window.Apply(S);
    return Window.Observe();
  };
  Do(TStepKind::SetText, 1, "9");
  Do(TStepKind::Create);
  for (int Item = 0; Item <= 3; ++Item) {
    Do(TStepKind::Select, Item);
    if (!Do(TStepKind::Run).ErrorBoxes.empty()) return "(an operation failed before the limit)";
  }
  const TObservation Before = Do(TStepKind::SetText, 1, CountText);
  if (Before.ElementCount != 9 || Before.Edit[6].empty()) return "(no array before the limit)";

  const size_t InUse = AddressSpaceInUse();
  const rlimit Limit{InUse + Headroom, InUse + Headroom};
  if (InUse == 0 || setrlimit(RLIMIT_AS, &Limit) != 0) return "(no limit)";

  const TObservation After = Do(TStepKind::Create);
  std::string Report = Boxes(After) + " changed:" + Differences(Before, After);

  // The window goes on under the same limit.
  Do(TStepKind::SetText, 1, "4");
  const TObservation Next = Do(TStepKind::Create);
  const bool Listed = Next.Edit[2] == " " + ListText(Elements);
  Report += " | then " + Boxes(Next) + ", " + std::to_string(Next.ElementCount) + " elements" +
            (Listed ? ", listed" : ", list wrong");
  return Report;
}

TEST(MemoryLimit, CreateThatCannotHaveItsStorageKeepsTheWindow) {
  struct TCase {
    const char* What;
    const char* Count;
    size_t HeadroomMiB;
  };
  // The largest count: 2 GiB of elements. 40000000: the 160 MB array fits,
  // its list of about 156 MB does not fit beside it.
  const TCase Cases[] = {{"array", "536870911", 256}, {"list text", "40000000", 256}};
  for (const TCase& C : Cases) {
    // Forked before the child opens the display.
    const std::string Report = RunInChild([&] { return CreateUnderLimit(C.Count, C.HeadroomMiB << 20); });
    EXPECT_EQ(Report, "[Out of memory.] changed: | then no box, 4 elements, listed") << C.What;
  }
}

}  // namespace
