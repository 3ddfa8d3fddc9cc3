// Large storage taken from the system in whole pages where that is cheaper to
// fill: on Linux in huge pages where the system gives them on request (the first
// touch of a new page is most of the cost of filling fresh storage: one fault per
// 4 KiB page, against one per 2 MiB for a huge page); on Windows straight from
// the system's virtual memory. The POSIX and Windows sides live with the other
// system calls (SystemPosix.cpp, SystemWindows.cpp).
#pragma once

#include <cstddef>

namespace HugePages {

constexpr size_t PageBytes = size_t{2} << 20;
// Below this the rounding to whole huge pages is not worth it.
constexpr size_t MinBytes = 2 * PageBytes;

// Asks for huge pages over the whole huge pages inside [Begin, Begin + Bytes).
// Only a hint: where it is refused, ordinary pages are used.
void Advise(void* Begin, size_t Bytes) noexcept;

// Storage for Bytes that is filled at once; null when there is none. Large
// blocks start on a huge page and take whole ones.
void* Allocate(size_t Bytes) noexcept;

// Gives back what Allocate(Bytes) returned (null is fine).
void Release(void* Block, size_t Bytes) noexcept;

// Hands back to the system what Release keeps for reuse (Windows; on Linux
// the heap keeps it, see MemoryManager.h).
void ReleaseKept() noexcept;

}  // namespace HugePages
