// Large storage: what it hands out is usable whole, and freed blocks come back
// for a request of about their size (the program's next array), not for one
// much smaller, until they are handed back to the system.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/rtl/HugePages.h"

namespace {

constexpr size_t Large = size_t{40} << 20;

TEST(HugePages, StorageIsUsableWholeAndSmallRequestsWork) {
  for (const size_t Bytes : {size_t{1}, HugePages::MinBytes - 1, HugePages::MinBytes, Large + 12345}) {
    auto* Block = static_cast<unsigned char*>(HugePages::Allocate(Bytes));
    ASSERT_NE(Block, nullptr) << Bytes;
    std::memset(Block, 0xA5, Bytes);
    EXPECT_EQ(Block[Bytes - 1], 0xA5);
    HugePages::Release(Block, Bytes);
  }
  HugePages::ReleaseKept();
}

#if defined(_WIN32)
// The heap keeps freed storage on Linux; on Windows the blocks are kept here.
TEST(HugePages, AFreedBlockServesTheNextRequestOfAboutItsSize) {
  HugePages::ReleaseKept();
  void* First = HugePages::Allocate(Large);
  ASSERT_NE(First, nullptr);
  static_cast<char*>(First)[Large - 1] = 1;
  HugePages::Release(First, Large);
  void* Again = HugePages::Allocate(Large - 4096);
  EXPECT_EQ(Again, First);
  HugePages::Release(Again, Large - 4096);
  // A block more than twice the request is not taken: it would stay whole.
  void* Small = HugePages::Allocate(Large / 4);
  EXPECT_NE(Small, First);
  // Once handed back, nothing is kept.
  HugePages::Release(Small, Large / 4);
  HugePages::ReleaseKept();
  void* Fresh = HugePages::Allocate(Large);
  ASSERT_NE(Fresh, nullptr);
  HugePages::Release(Fresh, Large);
  HugePages::ReleaseKept();
}
#endif

}  // namespace
