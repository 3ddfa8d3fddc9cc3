// Large storage in huge pages where the system gives them on request. The first
// touch of a new page is most of the cost of filling fresh storage: one fault
// per 4 KiB page, against one per 2 MiB for a huge page.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace HugePages {

constexpr size_t PageBytes = size_t{2} << 20;
// Below this the rounding to whole huge pages is not worth it.
constexpr size_t MinBytes = 2 * PageBytes;

// Asks for huge pages over the whole huge pages inside [Begin, Begin + Bytes).
// Only a hint: where it is refused, ordinary pages are used.
inline void Advise(void* Begin, size_t Bytes) noexcept {
  if (Bytes < MinBytes) return;
  const auto First = (reinterpret_cast<uintptr_t>(Begin) + PageBytes - 1) & ~(PageBytes - 1);
  const auto Last = (reinterpret_cast<uintptr_t>(Begin) + Bytes) & ~(PageBytes - 1);
  if (Last > First) madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
}

// malloc for storage that is filled at once; free() releases it. Large blocks
// start on a huge page and take whole ones.
inline void* Allocate(size_t Bytes) noexcept {
  if (Bytes < MinBytes) return std::malloc(Bytes);
  if (Bytes > SIZE_MAX - PageBytes) return nullptr;
  const size_t Whole = (Bytes + PageBytes - 1) & ~(PageBytes - 1);
  void* P = std::aligned_alloc(PageBytes, Whole);
  if (P != nullptr) Advise(P, Whole);
  return P;
}

}  // namespace HugePages
