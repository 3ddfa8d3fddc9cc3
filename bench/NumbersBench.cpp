// The array's code against its baselines, in one binary built with one set of
// flags. tools/bench runs it with repetitions and reads the medians; the names
// are "<work>/<who>/<count>" so that the report can pair each row with its
// baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/Baselines.h"
#include "numbers/Numbers.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/VectorPath.h"

namespace {

// Ten3 and Ten8 are the ends of the growth curve; Ten7 is the one count for rows measured at a
// single size.
constexpr int64_t Ten3 = 1000, Ten7 = 10000000, Ten8 = 100000000;

// The same pseudo-random 0..99 data for ours and the baseline.
std::vector<int32_t> FixedValues(size_t Count) {
  // The seed is fixed, so two calls with the same Count give equal vectors and rows can be
  // compared over identical data.
  std::mt19937 Generator(12345);
  std::uniform_int_distribution<int> Distribution(0, 99);
  std::vector<int32_t> Out(Count);
  std::generate(Out.begin(), Out.end(), [&] { return Distribution(Generator); });
  return Out;
}

// Makes Elements hold Values (through CreateElements, the only way to resize).
void LoadElements(const std::vector<int32_t>& Values) {
  // CreateElements takes the count as text and puts its own numbers in; the copy then overwrites
  // them, and needs Elements to have the new length first.
  CreateElements(IntToStr(static_cast<int64_t>(Values.size())));
  std::copy(Values.begin(), Values.end(), Elements.begin());
}

// Items are totalled over the whole run, count is for one iteration: three iterations at 10000000
// report 30000000 items and a count of 10000000. Call it after the timing loop, when the iteration
// count is final.
void SetCounters(benchmark::State& State, int64_t Count) {
  State.SetItemsProcessed(State.iterations() * Count);
  State.counters["count"] = static_cast<double>(Count);
}

// --- fill -----------------------------------------------------------------

void BM_FillCreateElements(benchmark::State& State) {
  const std::string Text = IntToStr(State.range(0));
  for (auto _ : State) {
    CreateElements(Text);
    // Handing the pointer out and then clobbering memory makes the compiler treat the stored
    // elements as read, so the fill cannot be dropped as dead code.
    benchmark::DoNotOptimize(Elements.Data());
    benchmark::ClobberMemory();
  }
  SetCounters(State, State.range(0));
}

// The vector is made and destroyed inside the loop, so allocation, zeroing and release are timed
// along with the generator. The seed moves on by one each iteration, so successive fills differ.
void BM_FillMt19937(benchmark::State& State) {
  uint32_t Seed = 1;
  for (auto _ : State) {
    std::vector<int32_t> V = Mt19937Fill(static_cast<size_t>(State.range(0)), Seed++);
    benchmark::DoNotOptimize(V.data());
    benchmark::ClobberMemory();
  }
  SetCounters(State, State.range(0));
}

// The floor of any fill: writing the same bytes into new storage, as
// CreateElements must (the old array survives until the new one is complete).
void BM_FillMemsetNew(benchmark::State& State) {
  const size_t Bytes = static_cast<size_t>(State.range(0)) * sizeof(int32_t);
  for (auto _ : State) {
    void* P = std::malloc(Bytes);
    if (P == nullptr) {
      // SkipWithError only marks the run as failed; the break is what leaves the loop before
      // memset would write through a null pointer.
      State.SkipWithError("no memory");
      break;
    }
    benchmark::DoNotOptimize(P);
    std::memset(P, 0x2A, Bytes);  // not zero, so the pair cannot become calloc
    benchmark::ClobberMemory();
    std::free(P);
  }
  SetCounters(State, State.range(0));
}

// The same bytes into storage that is already mapped: the bare write speed.
void BM_FillMemsetWarm(benchmark::State& State) {
  const size_t Bytes = static_cast<size_t>(State.range(0)) * sizeof(int32_t);
  std::unique_ptr<char[]> Buffer(new char[Bytes]);
  // Writes to the whole buffer before timing starts, so that first-touch page faults stay out of
  // the loop.
  std::memset(Buffer.get(), 1, Bytes);
  for (auto _ : State) {
    benchmark::DoNotOptimize(Buffer.get());
    std::memset(Buffer.get(), 0x2A, Bytes);
    benchmark::ClobberMemory();
  }
  SetCounters(State, State.range(0));
}

// The generator alone into warm storage.
void BM_FillRandomFillWarm(benchmark::State& State) {
  std::vector<int32_t> Buffer(static_cast<size_t>(State.range(0)));
  // Seeded once per run, outside the loop, so that seeding is not timed. The vector's zeroing has
  // already touched the storage.
  RandSeed(7);
  for (auto _ : State) {
    RandomFill(Buffer.data(), Buffer.size(), 100);
    benchmark::DoNotOptimize(Buffer.data());
    benchmark::ClobberMemory();
  }
  SetCounters(State, State.range(0));
}

// --- list text ------------------------------------------------------------

void BM_ListTextOurs(benchmark::State& State) {
  const std::vector<int32_t> Values = FixedValues(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    std::string Text = ListText(Values);
    benchmark::DoNotOptimize(Text.data());
  }
  SetCounters(State, State.range(0));
}

void BM_ListTextToString(benchmark::State& State) {
  const std::vector<int32_t> Values = FixedValues(static_cast<size_t>(State.range(0)));
  // Compares the first 1000 elements' text before timing, since a baseline that produced another
  // format would be no fair match. The prefix length is fixed, so this row needs a count of at
  // least 1000.
  if (ToStringListText(Values.data(), 1000) != ListText(std::span(Values.data(), 1000))) {
    State.SkipWithError("the baseline's text differs from ListText");
    return;
  }
  for (auto _ : State) {
    std::string Text = ToStringListText(Values.data(), Values.size());
    benchmark::DoNotOptimize(Text.data());
  }
  SetCounters(State, State.range(0));
}

// --- "kreiraj" without the window: create, then the text the list box gets --

void BM_CreateWithList(benchmark::State& State) {
  const std::string Text = IntToStr(State.range(0));
  size_t Length = 0;
  for (auto _ : State) {
    // The list is built inside the callback, from the span CreateElements passes in, and is freed
    // when the callback returns, so both fall within the timed iteration. Only its length is
    // carried out, for the counter below.
    CreateElements(Text, [&](std::span<const int32_t> NewElements) {
      std::string List = " ";
      AppendListText(List, NewElements);
      Length = List.size();
      benchmark::DoNotOptimize(List.data());
    });
  }
  SetCounters(State, State.range(0));
  State.counters["text_bytes"] = static_cast<double>(Length);
}

// --- sort -------------------------------------------------------------------

bool SortedDescending(std::span<const int32_t> Got, std::vector<int32_t> Expected) {
  // Expected is a by-value copy, so sorting it leaves the caller's input as it was. Comparing with
  // a sorted copy also catches lost or repeated values: for input 3, 1, 2 the result 3, 2, 2 is in
  // order but differs from 3, 2, 1. Unequal lengths fail too.
  std::sort(Expected.begin(), Expected.end(), std::greater<>());
  return std::equal(Got.begin(), Got.end(), Expected.begin(), Expected.end());
}

// Arbitrary 32-bit values, the same for ours and the baseline.
std::vector<int32_t> Fixed32BitValues(size_t Count) {
  std::mt19937 Generator(54321);
  std::vector<int32_t> Out(Count);
  // The generator's full unsigned range is reinterpreted as signed, so about half the values are
  // negative: 4294967295 becomes -1.
  std::generate(Out.begin(), Out.end(), [&] { return static_cast<int32_t>(Generator()); });
  return Out;
}

// Each repetition sorts the unsorted values afresh; only the sort is timed.
template <class Sort>
void TimeSorts(benchmark::State& State, const std::vector<int32_t>& Values, std::span<int32_t> Work, Sort Run) {
  // Work must be at least as long as Values and must view the very storage that Run sorts;
  // otherwise the copy overruns or the check below looks at the wrong data.
  for (auto _ : State) {
    // Without this restore, every iteration after the first would sort input that is already in
    // order.
    std::copy(Values.begin(), Values.end(), Work.begin());
    benchmark::ClobberMemory();
    const auto T0 = std::chrono::steady_clock::now();
    Run();
    benchmark::ClobberMemory();
    // This time counts only for a benchmark registered with UseManualTime; without that the
    // library would use its own clock and include the copy.
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count());
  }
  // Checked once after the loop, outside the timing, so it is the last iteration's result that is
  // verified.
  if (!SortedDescending(Work, Values)) State.SkipWithError("not in non-increasing order");
  SetCounters(State, static_cast<int64_t>(Values.size()));
}

void BM_SortOurs(benchmark::State& State) {
  const std::vector<int32_t> Values = FixedValues(static_cast<size_t>(State.range(0)));
  LoadElements(Values);
  // Elements becomes a span here, after LoadElements has sized it, because creating the elements
  // can give the array new storage.
  TimeSorts(State, Values, Elements, [] { SortDescending(); });
}

void BM_Sort32BitOurs(benchmark::State& State) {
  const std::vector<int32_t> Values = Fixed32BitValues(static_cast<size_t>(State.range(0)));
  LoadElements(Values);
  TimeSorts(State, Values, Elements, [] { SortDescending(); });
}

void BM_Sort32BitStd(benchmark::State& State) {
  const std::vector<int32_t> Values = Fixed32BitValues(static_cast<size_t>(State.range(0)));
  std::vector<int32_t> Copy(Values.size());
  // The sort captures Copy by reference because Work is a view of that same vector.
  TimeSorts(State, Values, Copy, [&Copy] { std::sort(Copy.begin(), Copy.end(), std::greater<>()); });
}

// --- operations 1, 2, 3 -----------------------------------------------------

template <class F>
void RunOperation(benchmark::State& State, F Operation) {
  // Loaded once and reused by each iteration, so Operation has to leave Elements unchanged for the
  // iterations to measure the same work.
  LoadElements(FixedValues(static_cast<size_t>(State.range(0))));
  for (auto _ : State) {
    auto Result = Operation();
    benchmark::DoNotOptimize(Result);
    benchmark::ClobberMemory();
  }
  SetCounters(State, State.range(0));
}

void BM_Op1Sum(benchmark::State& State) {
  RunOperation(State, [] { return SumDivisibleBy3AtEvenIndices(); });
}
void BM_Op2Max(benchmark::State& State) {
  RunOperation(State, [] { return MaxAtEvenIndices(); });
}
void BM_Op3Mean(benchmark::State& State) {
  RunOperation(State, [] { return MeanValue(); });
}
void BM_Op3MeanText(benchmark::State& State) {
  // The text is made in full and discarded within the timed call; its size is merely the result
  // handed to the optimiser barrier.
  RunOperation(State, [] { return MeanText(MeanValue()).size(); });
}
// Sums the same Elements that the three operations work on, so rows at equal counts compare over
// identical data.
void BM_OpPlainSum64(benchmark::State& State) {
  RunOperation(State, [] { return PlainSum64(Elements.Data(), Elements.Length()); });
}

// Counts 10^3, 10^4, ... 10^8 for the growth curve.
void Decades(benchmark::internal::Benchmark* B) {
  // Gives six counts; N reaches 10^9 after the last one, which ends the loop and is well within 64
  // bits.
  for (int64_t N = Ten3; N <= Ten8; N *= 10) B->Arg(N);
}

}  // namespace

// The table's rows: each next to its baseline at the count.
BENCHMARK(BM_FillCreateElements)->Name("fill/CreateElements")->Apply(Decades)->Unit(benchmark::kMillisecond);
// Ten7 is also one of the counts from Decades, so each single-size baseline has a matching row on
// the curve.
BENCHMARK(BM_FillMt19937)->Name("fill/mt19937")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillMemsetNew)->Name("fill/memset-new")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillMemsetWarm)->Name("fill/memset-warm")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRandomFillWarm)->Name("fill/RandomFill-warm")->Arg(Ten7)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ListTextOurs)->Name("list/ListText")->Apply(Decades)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTextToString)->Name("list/to_string")->Arg(Ten7)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CreateWithList)->Name("kreiraj-text/ours")->Apply(Decades)->Unit(benchmark::kMillisecond);

// UseManualTime is required on all three sort rows, since TimeSorts reports its own interval.
BENCHMARK(BM_SortOurs)->Name("sort/SortDescending")->Apply(Decades)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort32BitOurs)->Name("sort32/SortDescending")->Arg(Ten7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort32BitStd)->Name("sort32/std-sort-greater")->Arg(Ten7)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Op1Sum)->Name("op1/SumDivisibleBy3AtEvenIndices")->Apply(Decades)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Op2Max)->Name("op2/MaxAtEvenIndices")->Apply(Decades)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Op3Mean)->Name("op3/MeanValue")->Apply(Decades)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Op3MeanText)->Name("op3/MeanText(MeanValue)")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpPlainSum64)->Name("op/plain-sum64")->Apply(Decades)->Unit(benchmark::kMillisecond);

// The generator and the list text on each vector path this processor runs,
// forced one at a time; the rows above use the widest, as the program does.
template <class Work>
void OnPath(benchmark::State& State, TVectorPath Path, Work Run) {
  // The path is a process-wide setting, so it is put back to the widest afterwards; benchmarks
  // that run later would otherwise inherit the forced one. Path must be one this processor can
  // run, which main checks before registering.
  UseVectorPath(Path);
  Run(State);
  UseVectorPath(WidestVectorPath());
}

int main(int argc, char** argv) {
  for (TVectorPath Path : {TVectorPath::Sse2, TVectorPath::Avx2, TVectorPath::Avx512}) {
    // The comparison relies on the enumerators' values rising with width. If the widest is Avx2,
    // the Sse2 and Avx2 rows are registered and Avx512 is passed over.
    if (static_cast<int>(Path) > static_cast<int>(WidestVectorPath())) continue;
    const std::string Name = VectorPathName(Path);
    // Registered at run time because the set of paths depends on the processor, and before
    // RunSpecifiedBenchmarks, which runs what is registered by then. Path is captured by value
    // since the lambda is called after this loop has ended.
    benchmark::RegisterBenchmark(("fill/RandomFill-warm-" + Name).c_str(),
                                 [Path](benchmark::State& S) { OnPath(S, Path, BM_FillRandomFillWarm); })
        ->Arg(Ten7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("list/ListText-" + Name).c_str(),
                                 [Path](benchmark::State& S) { OnPath(S, Path, BM_ListTextOurs); })
        ->Arg(Ten7)
        ->Unit(benchmark::kMillisecond);
  }
  // Recorded in the report's context, so that results from different machines show which path the
  // ordinary rows used.
  benchmark::AddCustomContext("vector_path", VectorPathName(WidestVectorPath()));
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; a leftover argument, such as a mistyped flag,
  // ends the program with 1 before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
