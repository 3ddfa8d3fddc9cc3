// The Windows side of the run-time library's system calls: the user's decimal
// separator, large storage, the executable's path, modules, the clock and the
// UTF-16 the system speaks. The one file of the library that includes windows.h.
#include <windows.h>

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
// Large storage: whole pages of the system's virtual memory, which the system
// hands out cleared and takes back at once when they are released.

void HugePages::Advise(void* /*Begin*/, size_t /*Bytes*/) noexcept {}

void* HugePages::Allocate(size_t Bytes) noexcept {
  if (Bytes < MinBytes) return std::malloc(Bytes);
  return VirtualAlloc(nullptr, Bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void HugePages::Release(void* Block, size_t Bytes) noexcept {
  if (Block == nullptr) return;
  if (Bytes < MinBytes) std::free(Block);
  else VirtualFree(Block, 0, MEM_RELEASE);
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
