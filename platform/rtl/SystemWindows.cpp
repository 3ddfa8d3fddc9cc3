// The Windows side of the run-time library's system calls: the user's decimal
// separator, large storage, the executable's path, modules, the clock and the
// UTF-16 the system speaks. The one file of the library that includes windows.h.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/HugePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

// ---------------------------------------------------------------------------
// UTF-16

std::wstring System::WideFromUtf8(std::string_view Text) {
  std::wstring Wide;
  if (Text.empty()) return Wide;
  if (Text.size() > static_cast<size_t>(INT32_MAX)) throw EOutOfMemory();
  const int N = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  if (N <= 0) return Wide;
  Wide.resize(static_cast<size_t>(N));
  MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(), N);
  return Wide;
}

std::string System::Utf8FromWide(std::wstring_view Text) {
  std::string Narrow;
  if (Text.empty()) return Narrow;
  if (Text.size() > static_cast<size_t>(INT32_MAX)) throw EOutOfMemory();
  const int Length = static_cast<int>(Text.size());
  const int N = WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, nullptr, 0, nullptr, nullptr);
  if (N <= 0) return Narrow;
  Narrow.resize(static_cast<size_t>(N));
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, Narrow.data(), N, nullptr, nullptr);
  return Narrow;
}

// ---------------------------------------------------------------------------
// Regional decimal separator

namespace {

// LOCALE_SDECIMAL has at most three characters and the terminating null.
std::string DecimalOf(const wchar_t* Locale, LCTYPE Flags) {
  wchar_t Separator[8] = {};
  const int N = GetLocaleInfoEx(Locale, LOCALE_SDECIMAL | Flags, Separator, 8);
  if (N <= 1) return ".";
  return System::Utf8FromWide(std::wstring_view(Separator, static_cast<size_t>(N - 1)));
}

}  // namespace

// A locale's own conventions by its name ("de-DE"), without the user's changes.
std::string DecimalSeparatorOfLocale(const char* LocaleName) {
  if (LocaleName == nullptr || *LocaleName == '\0') return ".";
  const std::wstring Name = System::WideFromUtf8(LocaleName);
  if (Name.size() >= LOCALE_NAME_MAX_LENGTH || !IsValidLocaleName(Name.c_str())) return ".";
  return DecimalOf(Name.c_str(), LOCALE_NOUSEROVERRIDE);
}

// The user's settings, with whatever the user changed in them.
std::string System::UserDecimalSeparator() { return DecimalOf(LOCALE_NAME_USER_DEFAULT, 0); }

// ---------------------------------------------------------------------------
// Large storage: whole pages of the system's virtual memory. Freed blocks are
// kept for reuse, as the heap keeps them on Linux (MemoryManager.h): a new
// array, or the sort's scratch, of about the size of the one it replaces then
// reuses pages already there instead of pages the system must clear first
// (under wine each fresh page is a fault of the host's: 40 MB cost 30 ms).

namespace {

// The blocks kept: the array's and the sort's scratch, whose sizes come in turn.
struct TKeptBlock {
  void* Block = nullptr;
  size_t Bytes = 0;
};
SRWLOCK KeptLock = SRWLOCK_INIT;
TKeptBlock Kept[2];

}  // namespace

void HugePages::Advise(void* /*Begin*/, size_t /*Bytes*/) noexcept {}

void* HugePages::Allocate(size_t Bytes) noexcept {
  if (Bytes < MinBytes) return std::malloc(Bytes);
  AcquireSRWLockExclusive(&KeptLock);
  void* Found = nullptr;
  // A block at least as large, and not twice as large: what it holds beyond
  // the request is never touched, but stays with the process.
  for (TKeptBlock& K : Kept)
    if (K.Block != nullptr && K.Bytes >= Bytes && K.Bytes / 2 <= Bytes) {
      Found = K.Block;
      K = {};
      break;
    }
  ReleaseSRWLockExclusive(&KeptLock);
  return Found != nullptr ? Found : VirtualAlloc(nullptr, Bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void HugePages::Release(void* Block, size_t Bytes) noexcept {
  if (Block == nullptr) return;
  if (Bytes < MinBytes) return std::free(Block);
  // The size it was made with: a reused block may be larger than its last request.
  MEMORY_BASIC_INFORMATION Info{};
  if (VirtualQuery(Block, &Info, sizeof Info) != 0) Bytes = std::max(Bytes, static_cast<size_t>(Info.RegionSize));
  AcquireSRWLockExclusive(&KeptLock);
  // In the free place, else in place of the smaller kept block.
  TKeptBlock* Slot = Kept[0].Block == nullptr ? &Kept[0] : Kept[1].Block == nullptr ? &Kept[1]
                     : Kept[0].Bytes < Kept[1].Bytes                        ? &Kept[0]
                                                                              : &Kept[1];
  const TKeptBlock Out = *Slot;
  *Slot = {Block, Bytes};
  ReleaseSRWLockExclusive(&KeptLock);
  if (Out.Block != nullptr) VirtualFree(Out.Block, 0, MEM_RELEASE);
}

void HugePages::ReleaseKept() noexcept {
  AcquireSRWLockExclusive(&KeptLock);
  TKeptBlock Out[2] = {Kept[0], Kept[1]};
  Kept[0] = Kept[1] = {};
  ReleaseSRWLockExclusive(&KeptLock);
  for (const TKeptBlock& K : Out)
    if (K.Block != nullptr) VirtualFree(K.Block, 0, MEM_RELEASE);
}

// ---------------------------------------------------------------------------
// The executable, modules

std::string System::ExecutablePath() {
  // Paths can be longer than MAX_PATH; the buffer grows until the name fits.
  std::wstring Path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD N = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    if (N == 0) return {};
    if (N < Path.size()) {
      Path.resize(N);
      return Utf8FromWide(Path);
    }
    if (Path.size() >= 32768) return {};
    Path.resize(Path.size() * 2);
  }
}

void* System::LoadModule(const std::string& Path) noexcept {
  try {
    // Only the module named, never one found on the search path in its place.
    return LoadLibraryExW(WideFromUtf8(Path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  } catch (...) {
    return nullptr;
  }
}

void* System::ModuleSymbol(void* Module, const char* Name) noexcept {
  if (Module == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Module), Name));
}

// ---------------------------------------------------------------------------
// The clock

bool System::HighResolutionTicks(uint64_t& Ticks) noexcept {
  LARGE_INTEGER Counter;
  if (!QueryPerformanceCounter(&Counter)) return false;
  Ticks = static_cast<uint64_t>(Counter.QuadPart);
  return true;
}

uint64_t System::MillisecondTicks() noexcept { return GetTickCount64(); }
