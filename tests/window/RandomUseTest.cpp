// Long random use of the real window, step by step against the reference model.
//
//   window_random_test [--steps=N] [--seed=S]
//
// or NIZ_RANDOM_STEPS / NIZ_RANDOM_SEED in the environment (arguments win).
// NIZ_EXPECT_SEPARATOR is the decimal separator of the regional settings the
// test runs under. A failing run prints its seed and the
// shortest step list found that still shows the fault.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/Numbers.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;

uint64_t StepsWanted = 300;
uint64_t SeedWanted = 20260522;

// Counts what a run went through, for its closing figures.
class TCounted : public TSystem {
 public:
  explicit TCounted(TSystem& Inner) : Inner_(Inner) {}
  void Reset() override { Inner_.Reset(); }
  void Apply(const TStep& S) override {
    Inner_.Apply(S);
    ++Steps;
  }
  TObservation Observe() override {
    TObservation O = Inner_.Observe();
    Boxes += O.ErrorBoxes.size();
    if (O.ElementCount > LargestArray) LargestArray = O.ElementCount;
    return O;
  }
  TSystem& Inner_;
  uint64_t Steps = 0, Boxes = 0;
  int64_t LargestArray = 0;
};

std::string StepList(const std::vector<TStep>& Steps) {
  std::string Out;
  for (size_t I = 0; I < Steps.size(); ++I)
    Out += "  " + std::to_string(I + 1) + ". " + Describe(Steps[I]) + "\n";
  return Out;
}

TEST(RandomUse, WindowFollowsTheModel) {
  const std::string Separator = ExpectedSeparator();
  std::mt19937_64 Rng(SeedWanted);
  const std::vector<TStep> Steps = RandomSteps(Rng, StepsWanted);
  TRealWindow Window;
  TCounted Counted(Window);
  const auto Start = std::chrono::steady_clock::now();
  const std::optional<TDivergence> D = Replay(Counted, Steps, Separator, [&](size_t I) {
    if ((I + 1) % 10000 == 0) std::printf("  %zu steps done\n", I + 1), std::fflush(stdout);
  });
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  if (D) {
    const std::vector<TStep> Short = Shrink(Window, Steps, *D, Separator);
    ADD_FAILURE() << "seed " << SeedWanted << ", " << Steps.size() << " steps: " << Describe(*D)
                  << "\nshortest step list found (" << Short.size() << " steps):\n"
                  << StepList(Short) << "replay: --seed=" << SeedWanted << " --steps=" << D->StepIndex + 1;
    return;
  }
  std::printf("random use: seed %llu, %llu steps, 0 divergences, %llu error boxes, largest array %lld, "
              "separator \"%s\", %.1f s\n",
              static_cast<unsigned long long>(SeedWanted), static_cast<unsigned long long>(Counted.Steps),
              static_cast<unsigned long long>(Counted.Boxes), static_cast<long long>(Counted.LargestArray),
              Separator.c_str(), Seconds);
  EXPECT_EQ(Counted.Steps, Steps.size());
}

// The harness sees a fault of the real window: the window is tampered with
// behind the model's back, and the run must diverge in that part and shrink to
// a short list.
class TTampered : public TSystem {
 public:
  enum class TFault { ResultBoxWritten, ElementChanged };
  TTampered(TRealWindow& Inner, TFault Fault) : Inner_(Inner), Fault_(Fault) {}
  void Reset() override { Inner_.Reset(); }
  void Apply(const TStep& S) override {
    Inner_.Apply(S);
    if (S.Kind != TStepKind::Run) return;
    TForm1& F = Inner_.Form();
    // After a "radi" of item 1, as if the handler also wrote another box; or
    // after a sort, as if it changed the array afterwards.
    if (Fault_ == TFault::ResultBoxWritten && F.RadioGroup1->ItemIndex() == 1) F.Edit5->SetText("?");
    if (Fault_ == TFault::ElementChanged && F.RadioGroup1->ItemIndex() == 0 && ElementCount > 0)
      Elements[0] = Elements[0] == 0 ? 1 : 0;
  }
  TObservation Observe() override { return Inner_.Observe(); }

 private:
  TRealWindow& Inner_;
  TFault Fault_;
};

TEST(RandomUse, HarnessSeesAndShrinksFaultsOfTheWindow) {
  struct TCase {
    TTampered::TFault Fault;
    const char* What;
    size_t MaxSteps;  // a select and a run, after a create for the array
  };
  const TCase Cases[] = {{TTampered::TFault::ResultBoxWritten, "Edit5", 2},
                         {TTampered::TFault::ElementChanged, "Elements", 4}};
  TRealWindow Window;
  for (const TCase& C : Cases) {
    std::mt19937_64 Rng(99);
    const std::vector<TStep> Steps = RandomSteps(Rng, 400, /*LargeCounts=*/false);
    TTampered Tampered(Window, C.Fault);
    const std::optional<TDivergence> D = Replay(Tampered, Steps, ExpectedSeparator());
    ASSERT_TRUE(D) << C.What;
    EXPECT_EQ(D->What, C.What);
    const std::vector<TStep> Short = Shrink(Tampered, Steps, *D, ExpectedSeparator());
    EXPECT_LE(Short.size(), C.MaxSteps) << C.What << ":\n" << StepList(Short);
    EXPECT_TRUE(Replay(Tampered, Short, ExpectedSeparator())) << C.What;
  }
}

bool NumberArgument(const char* Arg, const char* Name, uint64_t& Value) {
  const size_t N = std::strlen(Name);
  if (std::strncmp(Arg, Name, N) != 0) return false;
  Value = std::strtoull(Arg + N, nullptr, 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* S = std::getenv("NIZ_RANDOM_STEPS")) StepsWanted = std::strtoull(S, nullptr, 0);
  if (const char* S = std::getenv("NIZ_RANDOM_SEED")) SeedWanted = std::strtoull(S, nullptr, 0);
  for (int I = 1; I < argc; ++I) {
    if (NumberArgument(argv[I], "--steps=", StepsWanted) || NumberArgument(argv[I], "--seed=", SeedWanted)) continue;
    std::fprintf(stderr, "unknown argument %s\n", argv[I]);
    return 2;
  }
  Application->Initialize();
  return RUN_ALL_TESTS();
}
