/*
 * Turns a drawn list or a sorted array into a text view that reads its values through a callback.
 * Both paths first get the text starts, then ViewOf joins them with the prefix and a reader over
 * the shared source.
 */
#include "window/ListViews.h"

#include <new>
#include <utility>

#include "numbers/ValueRuns.h"
#include "platform/rtl/SysUtils.h"

namespace {

template <class TValues>
std::shared_ptr<const forms::TListText> ViewOf(std::string Prefix, std::shared_ptr<const TValues> Values,
                                               std::vector<uint64_t> Starts) {
  try {
    forms::TListIndex Index(Values->Count(), TDrawnList::BlockValues, std::move(Starts));
    // The reader captures its own share of Values, so the source lives as long as the reader does,
    // even after the caller lets go.
    return std::make_shared<const forms::TListText>(
        std::move(Prefix), std::move(Index),
        [Values](int64_t From, size_t Count, int32_t* Out) { Values->Read(From, Count, Out); });
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

}  // namespace

std::shared_ptr<const forms::TListText> DrawnListView(std::string Prefix, std::shared_ptr<const TDrawnList> Drawn) {
  std::vector<uint64_t> Starts;
  try {
    // Must come before the return, where moving Drawn leaves it null.
    Starts = Drawn->TextStarts();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  return ViewOf(std::move(Prefix), std::move(Drawn), std::move(Starts));
}

std::shared_ptr<const forms::TListText> SortedListView(std::span<const int32_t> Sorted) {
  std::shared_ptr<const TValueRuns> Runs;
  try {
    Runs = std::make_shared<const TValueRuns>(TValueRuns::OfSorted(Sorted));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  // The block size must match the one ViewOf gives the index with these starts.
  std::vector<uint64_t> Starts = Runs->TextStarts(TDrawnList::BlockValues);
  return ViewOf(std::string(), std::move(Runs), std::move(Starts));
}
