// The two lists the window shows, as views for the list boxes: the array in
// the order it was drawn, and the sort's result as runs of equal values. Each
// keeps what gives its values back, so that the box shows the same list
// whatever the array does later.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "numbers/DrawnList.h"
#include "platform/forms/list/ListText.h"

// Prefix, then the drawn values' list; EOutOfMemory when it cannot be had.
std::shared_ptr<const forms::TListText> DrawnListView(std::string Prefix, std::shared_ptr<const TDrawnList> Drawn);
// The list of Sorted (non-increasing), without a copy of it.
std::shared_ptr<const forms::TListText> SortedListView(std::span<const int32_t> Sorted);
