// The list box's model against its baselines: making it with "kreiraj"
// against CreateElements alone, a read of 100 bytes against the whole text
// and against the same read of a small list, a key typed into the middle of a
// long list against one typed into an empty box; and, as its own run
// ("peak COUNT"), the peak resident memory of "kreiraj" with both lists'
// models and all four operations against the array's bytes.
//   niz_bench_list [Google Benchmark flags]
//   niz_bench_list peak COUNT          prints one JSON object
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ProcStatus.h"
#include "numbers/DrawnList.h"
#include "numbers/Numbers.h"
#include "numbers/ValueRuns.h"
#include "platform/forms/list/ListEditText.h"
#include "platform/forms/list/ListText.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int64_t Ten4 = 10000, Ten7 = 10000000, Largest = 536870911;

// The view of the drawn list ("kreiraj"'s Edit2) and of the sorted one (Edit3).
std::shared_ptr<const forms::TListText> DrawnView(const std::shared_ptr<const TDrawnList>& Drawn) {
  forms::TListIndex Index(Drawn->Count(), TDrawnList::BlockValues, Drawn->TextStarts());
  return std::make_shared<const forms::TListText>(
      " ", std::move(Index), [Drawn](int64_t From, size_t N, int32_t* Out) { Drawn->Read(From, N, Out); });
}

std::shared_ptr<const forms::TListText> SortedView(std::span<const int32_t> Sorted) {
  auto Runs = std::make_shared<const TValueRuns>(TValueRuns::OfSorted(Sorted));
  forms::TListIndex Index(Runs->Count(), TDrawnList::BlockValues, Runs->TextStarts(TDrawnList::BlockValues));
  return std::make_shared<const forms::TListText>(
      "", std::move(Index), [Runs](int64_t From, size_t N, int32_t* Out) { Runs->Read(From, N, Out); });
}

// "kreiraj" into a list box's model: the array, its drawn order and Edit2's text.
void CreateWithModel(const std::string& CountText, forms::TListEditText& Edit2) {
  CreateDrawnElements(CountText, [&](std::span<const int32_t>, const std::shared_ptr<const TDrawnList>& Drawn) {
    Edit2.SetView(DrawnView(Drawn));
  });
}

void BM_CreateElements(benchmark::State& State) {
  const std::string Text = IntToStr(State.range(0));
  for (auto _ : State) {
    CreateElements(Text);
    benchmark::DoNotOptimize(Elements.Data());
    benchmark::ClobberMemory();
  }
}

void BM_CreateWithModel(benchmark::State& State) {
  const std::string Text = IntToStr(State.range(0));
  forms::TListEditText Edit2;
  for (auto _ : State) {
    CreateWithModel(Text, Edit2);
    benchmark::DoNotOptimize(Edit2.Size());
    benchmark::ClobberMemory();
  }
  State.counters["model_bytes"] = static_cast<double>(Edit2.Table().MemoryBytes());
}

// The same two fills into storage already mapped, where the system's clearing
// of new pages (most of "kreiraj"'s time at the largest count, and varying)
// does not hide what the record adds: the generator alone, and with the
// drawn order's record and the text lengths.
int32_t* WarmStorage(int64_t Count) {
  static std::unique_ptr<int32_t[]> Storage;
  static int64_t Length = 0;
  if (Length < Count) {
    Storage.reset();
    Storage.reset(new int32_t[static_cast<size_t>(Count)]);
    std::memset(Storage.get(), 1, static_cast<size_t>(Count) * sizeof(int32_t));
    Length = Count;
  }
  return Storage.get();
}

void BM_FillWarm(benchmark::State& State) {
  int32_t* Out = WarmStorage(State.range(0));
  RandSeed(3);
  for (auto _ : State) {
    RandomFill(Out, static_cast<size_t>(State.range(0)), 100);
    benchmark::ClobberMemory();
  }
}

void BM_DrawnFillWarm(benchmark::State& State) {
  int32_t* Out = WarmStorage(State.range(0));
  RandSeed(3);
  for (auto _ : State) {
    TDrawnList D = TDrawnList::Fill(Out, static_cast<size_t>(State.range(0)), 100);
    benchmark::DoNotOptimize(D.Count());
    benchmark::ClobberMemory();
  }
}

// The sorted list's view made after the sort, against the sort itself.
void BM_SortedView(benchmark::State& State) {
  CreateElements(IntToStr(State.range(0)));
  SortDescending();
  for (auto _ : State) {
    auto View = SortedView(Elements);
    benchmark::DoNotOptimize(View->Length());
  }
}

// 100 bytes at random offsets of the drawn list, through the box's piece table.
void BM_Read100(benchmark::State& State) {
  forms::TListEditText Edit2;
  CreateWithModel(IntToStr(State.range(0)), Edit2);
  std::mt19937_64 Generator(1);
  const uint64_t Length = Edit2.Table().Length();
  char Out[100];
  for (auto _ : State) {
    const uint64_t From = Generator() % (Length - 100);
    Edit2.Table().Read(From, From + 100, Out);
    benchmark::DoNotOptimize(Out);
    benchmark::ClobberMemory();
  }
}

// The list made whole, what no read may do.
void BM_WholeText(benchmark::State& State) {
  CreateElements(IntToStr(State.range(0)));
  for (auto _ : State) {
    std::string Text = " " + ListText(Elements);
    benchmark::DoNotOptimize(Text.data());
  }
}

// A key typed at the caret: into the middle of the drawn list, and into an empty box.
void TypeKeys(benchmark::State& State, forms::TListEditText& Box, size_t Caret) {
  for (auto _ : State) {
    Box.Edit(Caret, 0, "7", forms::TEditKind::Typing);
    ++Caret;
    benchmark::DoNotOptimize(Box.Size());
  }
}

void BM_KeyIntoList(benchmark::State& State) {
  forms::TListEditText Edit2;
  CreateWithModel(IntToStr(State.range(0)), Edit2);
  TypeKeys(State, Edit2, Edit2.Size() / 2);
}

void BM_KeyIntoEmpty(benchmark::State& State) {
  forms::TListEditText Box;
  Box.SetText("");
  TypeKeys(State, Box, 0);
}

// "kreiraj" at Count with both models, the four operations, reads, an edit
// and the undo of the deletion of the whole list: the peak against the array.
int Peak(int64_t Count) {
  forms::TListEditText Edit2, Edit3;
  size_t ViewBytes = 0;  // what the views keep: the drawn order's record, the runs, the indexes
  std::string Errors;
  bool Created = false, Sorted = false, Same = true;
  try {
    CreateDrawnElements(IntToStr(Count), [&](std::span<const int32_t>, const std::shared_ptr<const TDrawnList>& Drawn) {
      Edit2.SetView(DrawnView(Drawn));
      ViewBytes += Drawn->Bytes() + sizeof(TDrawnList);
    });
    Created = true;
    const std::string Before = Edit2.Table().Text(Edit2.Size() - 64, Edit2.Size());
    Edit3.SetText("");
    SortDescending();
    const auto Sorted3 = SortedView(Elements);
    ViewBytes += Sorted3->Index().MemoryBytes();  // and its runs, at most 100 of 12 bytes
    Edit3.SetView(Sorted3);
    Sorted = true;
    benchmark::DoNotOptimize(SumDivisibleBy3AtEvenIndices());
    benchmark::DoNotOptimize(MaxAtEvenIndices());
    benchmark::DoNotOptimize(MeanText(MeanValue()));
    // The drawn list still shows the drawn order; the sorted one its runs.
    Same = Edit2.Table().Text(Edit2.Size() - 64, Edit2.Size()) == Before &&
           Edit3.Table().Text(0, 4) == "  99";
    Edit2.Edit(Edit2.Size() / 2, 0, "123", forms::TEditKind::Typing);
    Edit3.Edit(0, Edit3.Size(), "", forms::TEditKind::Other);
    Same = Same && Edit3.History().Undo(Edit3) && Edit3.Table().Text(0, 4) == "  99";
  } catch (const Exception& E) {
    Errors = E.Message();
  }
  const long Hwm = StatusKiB("self", "VmHWM");
  std::printf(
      "{\"row\": {\"count\": %lld, \"created\": %s, \"sorted\": %s, \"lists_right\": %s, \"array_bytes\": %lld, "
      "\"model_bytes\": %zu, \"view_bytes\": %zu, \"hwm_kib\": %ld}, \"errors\": [%s]}\n",
      static_cast<long long>(Count), Created ? "true" : "false", Sorted ? "true" : "false", Same ? "true" : "false",
      static_cast<long long>(Count) * 4, Edit2.Table().MemoryBytes() + Edit3.Table().MemoryBytes(), ViewBytes, Hwm,
      Errors.empty() ? "" : ("\"" + Errors + "\"").c_str());
  return Created && Sorted && Same ? 0 : 1;
}

}  // namespace

// At the largest count one iteration takes most of a second, and the system's
// clearing of 2 GiB of new storage varies from one to the next: three a repetition.
BENCHMARK(BM_CreateElements)->Name("model/CreateElements")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateElements)->Name("model/CreateElements")->Arg(Largest)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateWithModel)->Name("model/CreateWithModel")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateWithModel)->Name("model/CreateWithModel")->Arg(Largest)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWarm)->Name("model/RandomFill-warm")->Arg(Ten7)->Arg(Largest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawnFillWarm)->Name("model/DrawnFill-warm")->Arg(Ten7)->Arg(Largest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedView)->Name("model/SortedView")->Arg(Ten7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read100)->Name("read/Read100")->Arg(Ten4)->Arg(Ten7)->Arg(Largest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeText)->Name("read/WholeText")->Arg(Ten7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyIntoList)->Name("key/IntoList")->Arg(Ten7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyIntoEmpty)->Name("key/IntoEmpty")->Arg(0)->Unit(benchmark::kMicrosecond);

int main(int Argc, char** Argv) {
  if (Argc == 3 && std::strcmp(Argv[1], "peak") == 0) return Peak(std::stoll(Argv[2]));
  benchmark::Initialize(&Argc, Argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
