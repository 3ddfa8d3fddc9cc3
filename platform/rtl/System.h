// The run-time library's few calls into the system, behind one seam: each has
// a POSIX side (SystemPosix.cpp) and a Windows side (SystemWindows.cpp), and
// nothing else of the library names a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace System {

// The decimal separator of the user's regional settings: on POSIX the numeric
// category of the locale named by LC_ALL, LC_NUMERIC or LANG, on Windows the
// user's own settings. "." when none can be read.
std::string UserDecimalSeparator();

// The full path of the running program in UTF-8; empty when it cannot be had.
std::string ExecutablePath();

// A shared module loaded by path; null when it cannot be. Symbol: null when the
// module has none of that name.
void* LoadModule(const std::string& Path) noexcept;
void* ModuleSymbol(void* Module, const char* Name) noexcept;

// The system's high-resolution counter; false when it has none.
bool HighResolutionTicks(uint64_t& Ticks) noexcept;
// Milliseconds since an arbitrary start.
uint64_t MillisecondTicks() noexcept;

#if defined(_WIN32)
// UTF-8 <-> UTF-16 at the system's calls. Bytes that are no UTF-8, and halves
// of a pair that stand alone, become U+FFFD.
std::wstring WideFromUtf8(std::string_view Text);
std::string Utf8FromWide(std::wstring_view Text);
#endif

}  // namespace System
