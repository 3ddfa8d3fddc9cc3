// The POSIX side of the run-time library's system calls: the locale's decimal
// separator, huge pages, the executable's path, modules and the clock.
#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/rtl/HugePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

// ---------------------------------------------------------------------------
// Regional decimal separator

std::string DecimalSeparatorOfLocale(const char* LocaleName) {
  // Null arrives here when no locale variable is set. An empty name must stop here too, since
  // newlocale would take it as a request to read the environment.
  if (LocaleName == nullptr || *LocaleName == '\0') return ".";
  // A locale object of its own leaves the process locale untouched.
  locale_t Locale = newlocale(LC_NUMERIC_MASK, LocaleName, static_cast<locale_t>(0));
  if (Locale == static_cast<locale_t>(0)) return ".";
  const char* Radix = nl_langinfo_l(RADIXCHAR, Locale);
  // Copied into a string before freelocale, because the text behind Radix belongs to the locale
  // object.
  std::string Separator = (Radix != nullptr && *Radix != '\0') ? Radix : ".";
  freelocale(Locale);
  return Separator;
}

namespace {

// The locale the numeric category follows, as the C library resolves it: the
// first of LC_ALL, LC_NUMERIC and LANG that is set and not empty.
const char* NumericLocaleName() {
  for (const char* Variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* Name = std::getenv(Variable);
    if (Name != nullptr && *Name != '\0') return Name;
  }
  return nullptr;
}

}  // namespace

std::string System::UserDecimalSeparator() { return DecimalSeparatorOfLocale(NumericLocaleName()); }

// ---------------------------------------------------------------------------
// Huge pages

void HugePages::Advise(void* Begin, size_t Bytes) noexcept {
  if (Bytes < MinBytes) return;
  // Start rounds up and end rounds down, so only pages wholly inside the block are advised: a
  // block of 3 pages starting at 1.5 gives First at 2 and Last at 4. The masks need PageBytes to
  // be a power of two.
  const auto First = (reinterpret_cast<uintptr_t>(Begin) + PageBytes - 1) & ~(PageBytes - 1);
  const auto Last = (reinterpret_cast<uintptr_t>(Begin) + Bytes) & ~(PageBytes - 1);
  if (Last > First) madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
}

void* HugePages::Allocate(size_t Bytes) noexcept {
  if (Bytes < MinBytes) return std::malloc(Bytes);
  // Keeps the rounding below from wrapping round to a tiny size.
  if (Bytes > SIZE_MAX - PageBytes) return nullptr;
  const size_t Whole = (Bytes + PageBytes - 1) & ~(PageBytes - 1);
  void* P = std::aligned_alloc(PageBytes, Whole);
  if (P != nullptr) Advise(P, Whole);
  return P;
}

// Blocks from malloc and aligned_alloc both go back through free, so the size is not needed.
void HugePages::Release(void* Block, size_t /*Bytes*/) noexcept { std::free(Block); }

void HugePages::ReleaseKept() noexcept {}

// ---------------------------------------------------------------------------
// The executable, modules

std::string System::ExecutablePath() {
  std::string Path(4096, '\0');
  // readlink returns a length and writes no terminator, so the resize cuts the string to it; a
  // failure (-1) gives an empty path.
  const ssize_t N = readlink("/proc/self/exe", Path.data(), Path.size());
  Path.resize(N > 0 ? static_cast<size_t>(N) : 0);
  return Path;
}

// RTLD_NOW makes an unresolved function fail here, as null, and not at its first call.
void* System::LoadModule(const std::string& Path) noexcept { return dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* System::ModuleSymbol(void* Module, const char* Name) noexcept {
  return Module != nullptr ? dlsym(Module, Name) : nullptr;
}

// ---------------------------------------------------------------------------
// The clock

bool System::HighResolutionTicks(uint64_t& Ticks) noexcept {
  timespec Now{};
  if (clock_gettime(CLOCK_MONOTONIC, &Now) != 0) return false;
  // 3 s and 5 ns give 3000000005; the cast comes first so that the product is formed in 64 bits.
  Ticks = static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
  return true;
}

uint64_t System::MillisecondTicks() noexcept {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  return static_cast<uint64_t>(Now.tv_sec) * 1000u + static_cast<uint64_t>(Now.tv_nsec) / 1000000u;
}
