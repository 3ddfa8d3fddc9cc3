#include "numbers/Numbers.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "numbers/DescendingSort.h"
#include "platform/rtl/ListPiece.h"
#include "platform/rtl/HugePages.h"
#include "platform/rtl/MemoryManager.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

int32_t ElementCount = 0;
TDynArray<int32_t> Elements;

namespace {

constexpr int32_t ValueRange = 100;  // elements are drawn from 0..99
constexpr int64_t LargeLength = int64_t{16} << 20;  // 64 MiB of elements

// The array made and put in place of the old; Fill draws its values.
template <class TFill>
void MakeElements(std::string_view CountText, const TFill& Fill) {
  Randomize();
  const int32_t Count = StrToInt(CountText);
  // The new array is built beside the old one, so that every refusal (range,
  // memory, or a display that fails) leaves the old array and count untouched.
  TDynArray<int32_t> Created = TDynArray<int32_t>::Uninitialized(Count);
  Fill(Created);
  Elements.Swap(Created);
  ElementCount = Count;
  // A large array (and, with Publish, its list) replaced by a much smaller one:
  // its storage goes back to the system rather than staying with the process.
  const int64_t OldLength = Created.Length();
  TDynArray<int32_t>().Swap(Created);
  if (OldLength >= LargeLength && OldLength / 2 > Count) ReleaseFreedStorage();
}

}  // namespace

void CreateElements(std::string_view CountText,
                    const std::function<void(std::span<const int32_t> NewElements)>& Publish) {
  MakeElements(CountText, [&](TDynArray<int32_t>& Created) {
    RandomFill(Created.Data(), static_cast<size_t>(Created.Length()), ValueRange);
    if (Publish) Publish(std::span<const int32_t>(Created));
  });
}

void CreateDrawnElements(std::string_view CountText, const TPublishDrawn& Publish) {
  MakeElements(CountText, [&](TDynArray<int32_t>& Created) {
    TDrawnList Record = TDrawnList::Fill(Created.Data(), static_cast<size_t>(Created.Length()), ValueRange);
    std::shared_ptr<const TDrawnList> Drawn;
    try {
      Drawn = std::make_shared<const TDrawnList>(std::move(Record));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
    if (Publish) Publish(std::span<const int32_t>(Created), Drawn);
  });
}

void CreateElements(std::string_view CountText) { CreateElements(CountText, nullptr); }

// ---------------------------------------------------------------------------
// List text

void AppendListText(std::string& Out, std::span<const int32_t> Values) {
  const size_t Start = Out.size();
  try {
    // Room for the drawn values, none longer than two digits; a longer value
    // makes the text grow as it goes. Pages are taken only as they are written.
    Out.reserve(Start + 4 * Values.size());
    HugePages::Advise(Out.data() + Start, Out.capacity() - Start);
    // The text is made in pieces that stay in the cache and appended, so that
    // the long text is written once and never zero-filled first.
    constexpr size_t PieceElements = 4096;
    char Piece[PieceElements * ListElementMostBytes + ListPieceSlack];
    for (size_t From = 0; From < Values.size(); From += PieceElements) {
      const size_t Count = std::min(Values.size() - From, PieceElements);
      Out.append(Piece, WriteListPiece(Piece, Values.data() + From, Count));
    }
  } catch (const std::bad_alloc&) {
    Out.resize(Start);
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    Out.resize(Start);
    throw EOutOfMemory();
  }
}

std::string ListText(std::span<const int32_t> Values) {
  std::string Text;
  AppendListText(Text, Values);
  return Text;
}

// ---------------------------------------------------------------------------
// The four operations

void SortDescending() { SortValuesDescending(Elements.Data(), static_cast<size_t>(ElementCount)); }

int64_t SumDivisibleBy3AtEvenIndices() {
  int64_t Sum = 0;
  const int32_t* A = Elements.Data();
  for (int32_t I = 0; I < ElementCount; I += 2)
    if (A[I] % 3 == 0) Sum += A[I];
  return Sum;
}

int32_t MaxAtEvenIndices() {
  if (ElementCount == 0) throw ERangeError();
  const int32_t* A = Elements.Data();
  int32_t Max = A[0];
  for (int32_t I = 2; I < ElementCount; I += 2)
    if (A[I] > Max) Max = A[I];
  return Max;
}

double MeanValue() {
  // 0 / 0 is the invalid operation; it is raised rather than computed.
  if (ElementCount == 0) throw EInvalidOp();
  int64_t Total = 0;
  const int32_t* A = Elements.Data();
  for (int32_t I = 0; I < ElementCount; ++I) Total += A[I];
  return static_cast<double>(Total) / static_cast<double>(ElementCount);
}

std::string MeanText(double Value) { return FloatToStr(Value); }
