// The number array and its four operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "numbers/DrawnList.h"
#include "platform/rtl/DynArray.h"

// The program's one array. ElementCount == Elements.Length() at every moment;
// both change only in CreateElements (SortDescending reorders in place).
extern int32_t ElementCount;
extern TDynArray<int32_t> Elements;

// Reseeds the generator, converts CountText to the count and replaces the array
// with that many numbers 0..99. On any error (EConvertError, ERangeError,
// EOutOfMemory) the array and count are as before; the reseed has happened.
void CreateElements(std::string_view CountText);

// The same, but the new array replaces the old only after Publish has shown it
// without raising: a display that fails (say, its list text cannot be had)
// leaves the array, the count and the display as they were.
void CreateElements(std::string_view CountText,
                    const std::function<void(std::span<const int32_t> NewElements)>& Publish);

// The same again, keeping the new array's drawn order as well (DrawnList.h),
// for a list that must show it after the sort; Publish gets both.
using TPublishDrawn =
    std::function<void(std::span<const int32_t> NewElements, const std::shared_ptr<const TDrawnList>& Drawn)>;
void CreateDrawnElements(std::string_view CountText, const TPublishDrawn& Publish);

// "  " before the decimal text of each element, in index order.
std::string ListText(std::span<const int32_t> Values);

// Appends ListText(Values) to Out, taking room for it once (four bytes per
// element; only values beyond two digits make it grow further). On EOutOfMemory
// Out is as it was.
void AppendListText(std::string& Out, std::span<const int32_t> Values);

// Into non-increasing order, in place; linear in the count for values 0..99.
void SortDescending();

// Sum of the elements at indices 0, 2, 4, ... that are divisible by 3; exact.
int64_t SumDivisibleBy3AtEvenIndices();

// Largest element at indices 0, 2, 4, ...; ERangeError when there are none.
int32_t MaxAtEvenIndices();

// Mean of all elements, the exact total divided once; EInvalidOp when empty.
double MeanValue();

// The text of a mean: the general format with the regional decimal separator.
std::string MeanText(double Value);
