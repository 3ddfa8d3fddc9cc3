// A plain reference model of the window, written from its rules alone and
// independent of numbers/ and platform/: its own list text, sort, sum, maximum,
// mean and mean text, and what each click writes and leaves. The count text is
// read by the one reference of it that the fuzz target also holds the library to
// (tests/fuzz/CountTextReference.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Decimal text by repeated division.
std::string Decimal(int64_t Value);

// "  " before each value.
std::string List(std::span<const int32_t> Values);

// The general format, 15 significant digits, with the given separator.
std::string MeanText(double Value, std::string_view Separator);

// The mean as the program must compute it: the exact total, divided once and
// rounded to double.
double Mean(std::span<const int32_t> Values);

// Sum of the elements at indices 0, 2, 4, ... divisible by 3.
int64_t SumDivisibleBy3AtEven(std::span<const int32_t> Values);

// What the error box shows for a message.
std::string BoxText(std::string_view Message);

// What a step does, as the window's user sees it.
enum class TStepKind {
  SetText,     // replace the whole text of Edit<Box> by Text (set, or pasted)
  AppendText,  // type Text at the end of Edit<Box>
  Create,      // click "kreiraj"
  Select,      // select item Item of the radio group
  Run,         // click "radi"
};

// How a step reaches the window: through the control's own interface, or as
// the user's mouse and keys (a click at the control, Ctrl+A, BackSpace, Ctrl+V,
// typed characters), which take the toolkit's event paths.
enum class TWay { Direct, Events };

struct TStep {
  TStepKind Kind = TStepKind::Create;
  int Box = 1;   // 1..6 for SetText / AppendText
  int Item = 0;  // 0..3 for Select; -1 clears the selection (Direct only)
  std::string Text;
  TWay Way = TWay::Direct;
};

std::string Describe(const TStep& Step);
// The text a SetText step leaves in its box: a paste keeps its text up to the
// first line break (CR or LF), a text set directly is kept whole.
std::string TextSetBy(const TStep& Step);

// The window as its user sees it: six edit boxes (index 1..6; 0 unused), the
// selected item, the array.
struct TScreen {
  std::array<std::string, 7> Edit;
  int ItemIndex = -1;
  std::vector<int32_t> Elements;
};

// What the model expects of one step before it runs.
struct TExpectation {
  std::optional<std::string> ErrorBox;  // the box text, or no box
  // A successful "kreiraj": the new array has this many elements, all 0..99,
  // whose values the model then takes from the program.
  std::optional<int32_t> NewCount;
};

class TModel {
 public:
  explicit TModel(std::string Separator) : Separator_(std::move(Separator)) {}

  const TScreen& Screen() const noexcept { return Screen_; }

  // Predicts the step and applies everything that does not depend on the drawn
  // numbers. For a successful "kreiraj", call Adopt with the new elements next.
  TExpectation Step(const TStep& Step);
  // Takes over the drawn elements of a successful "kreiraj" and shows them.
  void Adopt(std::vector<int32_t> NewElements);

 private:
  std::string Separator_;
  TScreen Screen_;
};

}  // namespace model
