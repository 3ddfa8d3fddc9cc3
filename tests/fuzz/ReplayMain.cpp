// Replays fuzz inputs without libFuzzer: each file named on the command line, or
// each file inside a named folder, goes once through LLVMFuzzerTestOneInput,
// which aborts on the first mismatch. Before that the reference itself is held
// against cases worked out by hand from the conversion rules, so that a fault in
// the reference cannot make the comparison agree with a wrong library.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/CountTextReference.h"

// Makes a plain program out of the fuzz target. The reference is checked first, then each argument
// becomes a list of files, and each file is read whole and handed over as one input. Failures take
// two ways out: a mismatch aborts inside the target, while a faulty reference, an unreadable file
// or a run without inputs makes main return 1. All inputs run in one process and share the
// program's array, so what one input leaves there is the starting state of the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

using namespace std::string_view_literals;
using CountTextReference::TCreateOutcome;

void Say(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stderr); }

// std::to_chars writes no terminating zero, so the returned end pointer gives the length. The
// longest int64_t, -9223372036854775808, takes 20 characters and fits in the 24.
std::string Decimal(int64_t Value) {
  char Buffer[24];
  return std::string(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
}

struct TParseCase {
  std::string_view Text;
  // std::nullopt means that the text must be refused, which keeps a refusal apart from a valid 0.
  std::optional<int32_t> Value;
};

// clang-format off
const TParseCase ParseCases[] = {
    {"0", 0}, {"5", 5}, {"+5", 5}, {"-5", -5}, {"-0", 0}, {"   42", 42},
    {"0000000000002147483647", 2147483647}, {"2147483647", 2147483647},
    {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1},
    {"-2147483649", std::nullopt}, {"99999999999", std::nullopt},
    {"$1F", 31}, {"0x1F", 31}, {"0X1f", 31}, {"x1f", 31}, {"X1F", 31}, {"-$1F", -31},
    {"+0x10", 16}, {"  $a", 10},
    {"$FFFFFFFF", -1}, {"-$FFFFFFFF", 1}, {"$7FFFFFFF", 2147483647},
    {"$80000000", -2147483647 - 1}, {"-$80000000", -2147483647 - 1},
    {"$100000000", std::nullopt}, {"$000000001", 1}, {"0x00000000FFFFFFFF", -1},
    {"$0", 0}, {"0x0", 0},
    {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt}, {"+", std::nullopt},
    {"$", std::nullopt}, {"0x", std::nullopt}, {"-0x", std::nullopt}, {"x", std::nullopt},
    {"5 ", std::nullopt}, {"\t5", std::nullopt}, {"- 5", std::nullopt}, {"+-5", std::nullopt},
    {"--5", std::nullopt}, {"$-1", std::nullopt}, {"0x0x1", std::nullopt},
    {"00x1", std::nullopt}, {"1F", std::nullopt}, {"$1G", std::nullopt}, {"1e3", std::nullopt},
    {"5\0"sv, std::nullopt}, {"\0" "5"sv, std::nullopt}, {"\xd9\xa3", std::nullopt},
    {"\n5", std::nullopt}, {"5\n", std::nullopt}, {"1,5", std::nullopt},
    {"4294967295", std::nullopt}, {"4294967301", std::nullopt},
    {"18446744073709551621", std::nullopt}, {"-18446744073709551621", std::nullopt},
    {"$10000000F", std::nullopt}, {"$1FFFFFFFF", std::nullopt}, {"-$1", -1},
    {"$00000000000000000000000000000000000000007fffffff", 2147483647},
};
// clang-format on

struct TCreateCase {
  std::string_view Text;
  TCreateOutcome Outcome;
  int32_t Count;
};

// The largest count, 536870911, takes 2147483644 bytes as 4-byte elements; one more would need
// 2^31. A text must convert before its range matters: $FFFFFFFF converts to -1 and is a
// RangeError, while 2147483648 does not convert at all and is a ConvertError.
const TCreateCase CreateCases[] = {
    {"0", TCreateOutcome::Created, 0},
    {"$1F", TCreateOutcome::Created, 31},
    {"536870911", TCreateOutcome::Created, 536870911},
    {"536870912", TCreateOutcome::RangeError, 0},
    {"-1", TCreateOutcome::RangeError, 0},
    {"$FFFFFFFF", TCreateOutcome::RangeError, 0},
    {"-2147483648", TCreateOutcome::RangeError, 0},
    {"2147483648", TCreateOutcome::ConvertError, 0},
    {"5 ", TCreateOutcome::ConvertError, 0},
};

// A failed case only clears Ok and the loops go on, so one run reports every case that the
// reference gets wrong.
bool ReferenceHoldsTheRules() {
  bool Ok = true;
  for (size_t I = 0; I < std::size(ParseCases); ++I) {
    const TParseCase& Case = ParseCases[I];
    const std::optional<int32_t> Got = CountTextReference::ParseInteger(Case.Text);
    if (Got != Case.Value) {
      // The case is named by its index because some of the texts hold zero bytes or control
      // characters.
      Say("reference parses worked case " + Decimal(static_cast<int64_t>(I)) + " wrongly: got " + (Got ? Decimal(*Got) : "invalid") + ", rules say " +
          (Case.Value ? Decimal(*Case.Value) : "invalid") + "\n");
      Ok = false;
    }
  }
  for (const TCreateCase& Case : CreateCases) {
    const auto Got = CountTextReference::ExpectCreate(Case.Text);
    // Count is compared for created arrays only; the 0 in the refused cases is a filler.
    if (Got.Outcome != Case.Outcome ||
        (Case.Outcome == TCreateOutcome::Created && Got.Count != Case.Count)) {
      Say("reference expects a wrong CreateElements outcome for \"" + std::string(Case.Text) + "\"\n");
      Ok = false;
    }
  }
  // Far more digits than any limb or machine word holds, value small or large.
  const std::string Zeros(5000, '0');
  struct TLongCase {
    std::string Text;
    std::optional<int32_t> Value;
  };
  // Leading zeros must not count towards the size, so 5000 of them before a 7 still give 7, while
  // the same zeros after a 1 make a number far out of range. The smallest value is written as
  // -2147483647 - 1 because 2147483648 does not fit an int.
  const TLongCase LongCases[] = {
      {Zeros + "7", 7},
      {"-" + Zeros + "2147483648", -2147483647 - 1},
      {"0x" + Zeros + "FFFFFFFF", -1},
      {"1" + Zeros, std::nullopt},
      {"$1" + Zeros, std::nullopt},
      {std::string(5000, ' ') + "9", 9},
  };
  for (const TLongCase& Case : LongCases) {
    if (CountTextReference::ParseInteger(Case.Text) != Case.Value) {
      Say("reference parses a long worked case wrongly: " + std::string(Case.Text.substr(0, 12)) +
          "...\n");
      Ok = false;
    }
  }
  if (CountTextReference::ConvertMessage("5 ") != "'5 ' is not a valid integer value") {
    Say("reference builds a wrong conversion message\n");
    Ok = false;
  }
  return Ok;
}

// Returns false only when the file cannot be opened. An empty file is a valid input of size 0, the
// empty count text.
bool Replay(const std::filesystem::path& File) {
  // Binary mode keeps line ends and other control bytes as they are, since each byte counts in the
  // conversion.
  std::ifstream In(File, std::ios::binary);
  if (!In) {
    Say("cannot read " + File.string() + "\n");
    return false;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReferenceHoldsTheRules()) return 1;
  size_t Replayed = 0;
  for (int I = 1; I < argc; ++I) {
    const std::filesystem::path Path = argv[I];
    std::vector<std::filesystem::path> Files;
    // Subfolders are not entered. A path that does not exist is no directory either, so it goes to
    // the else branch and Replay reports it.
    if (std::filesystem::is_directory(Path)) {
      for (const auto& Entry : std::filesystem::directory_iterator(Path))
        if (Entry.is_regular_file()) Files.push_back(Entry.path());
      // A directory is listed in no specified order; sorting gives the same sequence on each run,
      // and with it the same array state before each input.
      std::sort(Files.begin(), Files.end());
    } else {
      Files.push_back(Path);
    }
    for (const auto& File : Files) {
      if (!Replay(File)) return 1;
      ++Replayed;
    }
  }
  // An empty or missing corpus would otherwise pass without checking anything.
  if (Replayed == 0) {
    Say("no inputs to replay\n");
    return 1;
  }
  Say("replayed " + Decimal(static_cast<int64_t>(Replayed)) + " inputs, no mismatch\n");
  return 0;
}
