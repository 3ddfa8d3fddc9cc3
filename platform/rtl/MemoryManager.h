// How the process keeps the storage it frees.
#pragma once

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/rtl/HugePages.h"

// Freed large storage stays with the process: a new array or list of about the
// size of the one it replaces reuses pages that are already there instead of
// pages the system must clear first (on a virtual machine that hands freed
// memory back to its host, a first touch costs several times more). Large blocks
// then come from the heap, whose top is given back to the system only beyond
// 1 GiB; so the process keeps, besides what it uses, up to about one more array
// and list of the size it last replaced (until ReleaseFreedStorage). Call once
// at start-up.
inline void KeepFreedStorage() noexcept {
#if defined(__GLIBC__)
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

// From this size on, storage freed by something done once (a paste received,
// the copies made on the way to reporting an error about a text) goes back to
// the system at once: nothing of its size comes to reuse it soon.
inline constexpr size_t LargeTransient = size_t{64} << 20;

// Hands the freed storage inside the heap back to the system. For when a large
// array has made way for a much smaller one: the pages kept for reuse would
// then stay with the process for nothing.
inline void ReleaseFreedStorage() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  HugePages::ReleaseKept();
}
