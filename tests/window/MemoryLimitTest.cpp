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
#include "tests/window/RealWindow.h"

namespace {

using namespace model;

size_t AddressSpaceInUse() {
  FILE* Statm = std::fopen("/proc/self/statm", "r");
  unsigned long Pages = 0;
  const bool Read = Statm != nullptr && std::fscanf(Statm, "%lu", &Pages) == 1;
  if (Statm != nullptr) std::fclose(Statm);
  return Read ? Pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Runs Body in a child process (forked before it opens the display) and
// returns its report.
std::string InChild(const std::function<std::string()>& Body) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return "(no pipe)";
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid < 0) return "(no fork)";
  if (Pid == 0) {
    close(Pipe[0]);
    std::string Report;
    try {
      Report = Body();
    } catch (const std::exception& E) {
      Report = std::string("(escaped: ") + E.what() + ")";
    } catch (...) {
      Report = "(escaped exception)";
    }
    const bool Written = write(Pipe[1], Report.data(), Report.size()) == static_cast<ssize_t>(Report.size());
    _exit(Written ? 0 : 1);
  }
  close(Pipe[1]);
  std::string Report;
  char Buffer[4096];
  for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Report.append(Buffer, static_cast<size_t>(Got));
  close(Pipe[0]);
  int Status = 0;
  if (waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    Report += " (child failed, status " + std::to_string(Status) + ")";
  return Report;
}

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
    const std::string Report = InChild([&] { return CreateUnderLimit(C.Count, C.HeadroomMiB << 20); });
    EXPECT_EQ(Report, "[Out of memory.] changed: | then no box, 4 elements, listed") << C.What;
  }
}

}  // namespace
