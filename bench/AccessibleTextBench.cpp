// What a screen reader's read of a few characters of the list costs inside the
// program: ten million elements (a 39 MB text), a word and a five-character
// piece at offsets across it, in a text at hand and through the list box's
// model (as Edit2 is read), against copying the whole text once (what a query
// must never do). tools/bench runs it; the ratios are the figures.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "numbers/DrawnList.h"
#include "numbers/Numbers.h"
#include "platform/a11y/AccessibleText.h"
#include "platform/forms/list/ListText.h"
#include "platform/forms/list/PieceTable.h"

namespace {

const std::vector<int32_t>& Values() {
  static const std::vector<int32_t> Out = [] {
    std::mt19937 Generator(12345);
    std::uniform_int_distribution<int> Distribution(0, 99);
    std::vector<int32_t> V(10000000);
    for (auto& E : V) E = Distribution(Generator);
    return V;
  }();
  return Out;
}

const std::string& List() {
  static const std::string Text = " " + ListText(Values());
  return Text;
}

// The same list as Edit2 holds it: a piece table over a view of the values,
// with a thousand keys typed into it here and there.
const forms::TPieceTable& ListTable() {
  static const forms::TPieceTable Table = [] {
    const forms::TReadValues Read = [](int64_t From, size_t N, int32_t* Out) {
      std::memcpy(Out, Values().data() + From, N * sizeof(int32_t));
    };
    const auto Count = static_cast<int64_t>(Values().size());
    auto View = std::make_shared<const forms::TListText>(
        " ", forms::TListIndex::Of(Read, Count, TDrawnList::BlockValues), Read);
    forms::TPieceTable T(std::move(View));
    std::mt19937_64 Generator(99);
    for (int I = 0; I < 1000; ++I) T.Replace(Generator() % T.Length(), 0, "5");
    return T;
  }();
  return Table;
}

// The table as the pieces' reader reads a box.
class TTableSource final : public Accessibility::TTextSource {
 public:
  explicit TTableSource(const forms::TPieceTable& Table) : Table_(Table) {}
  size_t Size() const override { return Table_.Length(); }
  void Read(size_t From, size_t To, char* Out) const override { Table_.Read(From, To, Out); }

 private:
  const forms::TPieceTable& Table_;
};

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

void BM_TextQuery_ListBox(benchmark::State& State) {
  const forms::TPieceTable& Table = ListTable();
  const TTableSource Source(Table);
  const std::vector<size_t> At = Offsets(Table.Chars());
  size_t I = 0;
  for (auto _ : State) {
    const size_t Offset = At[I++ % At.size()];
    // What the text interface does for the list box: the same two requests,
    // each read through the box's model.
    const uint64_t From = Table.ByteOf(Offset), To = Table.ByteOf(Offset + 5);
    std::string Piece(To - From, '\0');
    Table.Read(From, To, Piece.data());
    const auto Word = Accessibility::TextPiece(Source, From, Accessibility::TBoundary::WordStart,
                                               Accessibility::TWhere::At);
    benchmark::DoNotOptimize(Piece);
    benchmark::DoNotOptimize(Table.CharOf(Word.first) + Table.CharOf(Word.second));
  }
  State.counters["chars"] = static_cast<double>(Table.Length());
  State.counters["pieces"] = static_cast<double>(Table.PieceCount());
}
BENCHMARK(BM_TextQuery_ListBox);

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
