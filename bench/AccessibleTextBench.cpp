// What a screen reader's read of a few characters of the list costs inside the
// program: ten million elements (a 39 MB text), a word and a five-character
// piece at offsets across it, against copying the whole text once (what a
// query must never do). tools/bench runs it; the ratio is the figure.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/a11y/AccessibleText.h"

namespace {

const std::string& List() {
  static const std::string Text = [] {
    std::mt19937 Generator(12345);
    std::uniform_int_distribution<int> Distribution(0, 99);
    std::vector<int32_t> Values(10000000);
    for (auto& V : Values) V = Distribution(Generator);
    return " " + ListText(Values);
  }();
  return Text;
}

std::vector<size_t> Offsets(size_t Chars) {
  std::mt19937_64 Generator(7);
  std::uniform_int_distribution<size_t> Distribution(0, Chars - 6);
  std::vector<size_t> Out(1024);
  for (auto& O : Out) O = Distribution(Generator);
  return Out;
}

void BM_TextQuery_Ours(benchmark::State& State) {
  const std::string& Text = List();
  Accessibility::TTextIndex Index;
  const std::vector<size_t> At = Offsets(Index.CharCount(Text));
  size_t I = 0;
  for (auto _ : State) {
    const size_t Offset = At[I++ % At.size()];
    // What the text interface does for getText(o, o + 5) and the word at o.
    const size_t From = Index.ByteOf(Text, Offset), To = Index.ByteOf(Text, Offset + 5);
    std::string Piece(Text.data() + From, To - From);
    const auto Word = Accessibility::TextPiece(Text, From, Accessibility::TBoundary::WordStart,
                                               Accessibility::TWhere::At);
    benchmark::DoNotOptimize(Piece);
    benchmark::DoNotOptimize(Index.CharOf(Text, Word.first) + Index.CharOf(Text, Word.second));
  }
  State.counters["chars"] = static_cast<double>(Text.size());
}
BENCHMARK(BM_TextQuery_Ours);

void BM_TextQuery_WholeCopy(benchmark::State& State) {
  const std::string& Text = List();
  for (auto _ : State) {
    std::string Copy(Text);
    benchmark::DoNotOptimize(Copy.data());
  }
}
BENCHMARK(BM_TextQuery_WholeCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
