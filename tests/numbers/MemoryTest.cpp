// Storage that cannot be had: each case runs in a child process whose address
// space is limited to what it already uses plus a little, so that a large
// allocation fails there for real and the parent sees what the child reports.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/rtl/MemoryManager.h"
#include "platform/rtl/SysUtils.h"
#include "tests/numbers/ElementsFixture.h"
#include "tests/rtl/ChildProcess.h"

namespace {

size_t AddressSpaceInUse() { return MemoryInUse().AddressSpace; }
size_t Resident() { return MemoryInUse().Resident; }

// Runs Body in a child under a limit of the address space in use plus
// Headroom and returns what Body returned, or a note of how the child failed.
std::string RunWithAddressSpaceLimit(size_t Headroom, const std::function<std::string()>& Body) {
  return RunInChild([&]() -> std::string {
    const size_t InUse = AddressSpaceInUse();
    const rlimit Limit{InUse + Headroom, InUse + Headroom};
    if (InUse == 0 || setrlimit(RLIMIT_AS, &Limit) != 0) return "(no limit)";
    return Body();
  });
}

// The message of the error the call raised (or "no error"), then the count and
// the list text of the array afterwards.
std::string Outcome(const std::function<void()>& Call) {
  std::string Message = "no error";
  try {
    Call();
  } catch (const Exception& E) {
    Message = E.Message();
  }
  return Message + " | " + std::to_string(ElementCount) + " |" + ListText(Elements);
}

constexpr size_t MiB = size_t{1} << 20;

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(CreateElements, ReportsOutOfMemoryAndKeepsThePreviousArray) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any limit";
  SetElements({11, 22, 33, 44, 55});
  // 536870911 is the largest count, refused for its storage and not for its range.
  for (const std::string Count : {"536870911", "100000000", "$1FFFFFFF"}) {
    SCOPED_TRACE("count " + Count);
    const std::string Report = RunWithAddressSpaceLimit(64 * MiB, [&] {
      return Outcome([&] { CreateElements(Count); });
    });
    EXPECT_EQ(Report, "Out of memory | 5 |  11  22  33  44  55");
  }
  // The same limit leaves room for a small array: the limit, not the call, is what fails above.
  const std::string Report =
      RunWithAddressSpaceLimit(64 * MiB, [] { return Outcome([] { CreateElements("3"); }); });
  EXPECT_EQ(Report.rfind("no error | 3 |  ", 0), 0u) << Report;
}

// The display of a new array fails for want of memory: the list text of five
// million elements does not fit beside their storage. The error is the
// run-time library's, and the previous array stays.
TEST(CreateElements, KeepsThePreviousArrayWhenItsListTextCannotBeHad) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any limit";
  SetElements({11, 22, 33});
  const std::string Report = RunWithAddressSpaceLimit(32 * MiB, [] {
    size_t Offered = 0;
    const std::string Seen = Outcome([&] {
      CreateElements("5000000", [&](std::span<const int32_t> New) {
        Offered = New.size();
        std::string Shown = " ";
        AppendListText(Shown, New);
      });
    });
    return "offered " + std::to_string(Offered) + " | " + Seen;
  });
  EXPECT_EQ(Report, "offered 5000000 | Out of memory | 3 |  11  22  33");
}

// The program keeps freed storage for the next array of about the same size;
// when a large array makes way for a small one, that storage goes back.
TEST(CreateElements, GivesALargeArrayBackWhenASmallOneReplacesIt) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the sanitizer has its own allocator";
  const std::string Report = RunWithAddressSpaceLimit(size_t{4} << 30, [] {
    KeepFreedStorage();
    CreateElements("5");
    const size_t Small = Resident();
    CreateElements("40000000");  // 160 MB
    const size_t Large = Resident();
    CreateElements("40000000");  // the same size again reuses what the first left
    const size_t Again = Resident();
    CreateElements("5");
    const size_t After = Resident();
    auto Mb = [](size_t B) { return std::to_string(B >> 20); };
    const bool Grew = Large > Small + 150 * MiB;
    const bool Reused = Again < Large + 200 * MiB;
    const bool Returned = After < Small + 32 * MiB;
    return std::string(Grew && Reused && Returned ? "ok" : "resident MB") + " " + Mb(Small) + " " + Mb(Large) + " " +
           Mb(Again) + " " + Mb(After);
  });
  EXPECT_EQ(Report.substr(0, 3), "ok ") << Report;
}

}  // namespace
