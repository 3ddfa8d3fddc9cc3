// Random steps for the window, their replay against the reference model, and the
// shrinking of a failing step list to a short one that still fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/window/Model.h"

namespace model {

// What the program shows after a step.
struct TObservation {
  std::array<std::string, 7> Edit;  // Edit1..Edit6 at 1..6
  int ItemIndex = -1;
  int64_t ElementCount = 0;
  std::vector<int32_t> Elements;
  std::vector<std::string> ErrorBoxes;  // texts of the boxes the step opened
};

// The program under test, driven step by step.
class TSystem {
 public:
  virtual ~TSystem() = default;
  // A fresh window and an array as at program start.
  virtual void Reset() = 0;
  virtual void Apply(const TStep& Step) = 0;
  virtual TObservation Observe() = 0;
};

struct TDivergence {
  size_t StepIndex = 0;  // 0-based index of the step after which it showed
  std::string What;      // which part of the window: "Edit4", "error box", ...
  std::string Expected;
  std::string Actual;
};

std::string Describe(const TDivergence& D);

// A count text: mostly small valid counts, the rest every kind of bad or odd
// text. LargeCounts allows a few counts in the tens of thousands; no text is a
// valid count above 40000 (the largest count has a test of its own; larger
// arrays would only make every step's comparison of the lists slower).
std::string RandomCountText(std::mt19937_64& Rng, bool LargeCounts = true);
// Any short text a person might type into a box, non-ASCII included.
std::string RandomBoxText(std::mt19937_64& Rng);
// Random steps; no "kreiraj" among them gets a count above 40000 (2000 without
// LargeCounts), typed digits included.
std::vector<TStep> RandomSteps(std::mt19937_64& Rng, size_t Count, bool LargeCounts = true);

// The largest count that a "kreiraj" of Steps creates an array of; -1 when none
// does.
int64_t LargestCreate(std::span<const TStep> Steps);

// Runs Steps from a fresh start and compares after every step. OnStep, when
// given, is called with the index of each step done.
std::optional<TDivergence> Replay(TSystem& System, std::span<const TStep> Steps,
                                  const std::string& Separator,
                                  const std::function<void(size_t)>& OnStep = {});

// Removes chunks and single steps while a divergence in the same part of the
// window persists; at most MaxReplays fresh runs.
std::vector<TStep> Shrink(TSystem& System, std::vector<TStep> Steps, const TDivergence& First,
                          const std::string& Separator, int MaxReplays = 400);

}  // namespace model
