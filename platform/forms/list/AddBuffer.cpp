// The text typed and pasted into a box: its chunks and its character index.
#include "platform/forms/list/AddBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/rtl/SysUtils.h"

namespace forms {

namespace {

constexpr uint64_t FirstChunk = 4096, LargestChunk = uint64_t{1} << 20;

bool Continues(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }
// The UTF-16 units of the character a byte starts (0 for a continuation).
uint64_t UnitsOf(char C) { return Continues(C) ? 0 : static_cast<unsigned char>(C) >= 0xF0 ? 2 : 1; }

}  // namespace

TTextCount CountText(const char* P, size_t N) noexcept {
  // A character is a byte that does not continue one; the four-byte ones
  // (lead byte 0xF0 and above) take two UTF-16 units. Two plain counts, which
  // the compiler makes vector code of: a program's text of megabytes is
  // counted as fast as it is copied.
  // Counted in blocks whose counts fit 8 bits, so that the vector lanes stay
  // bytes.
  uint64_t Chars = 0, FourByte = 0;
  for (size_t At = 0; At < N;) {
    const size_t End = At + std::min<size_t>(N - At, 255);
    uint8_t BlockChars = 0, BlockFour = 0;
    for (size_t I = At; I < End; ++I) {
      const auto C = static_cast<unsigned char>(P[I]);
      BlockChars = static_cast<uint8_t>(BlockChars + ((C & 0xC0) != 0x80));
      BlockFour = static_cast<uint8_t>(BlockFour + (C >= 0xF0));
    }
    Chars += BlockChars;
    FourByte += BlockFour;
    At = End;
  }
  TTextCount Count;
  Count.Chars = Chars;
  Count.Units = Chars + FourByte;
  return Count;
}

uint64_t TAddBuffer::Append(std::string_view Text) {
  const uint64_t Start = Size_;
  if (Text.empty()) return Start;
  const size_t OldChunks = Chunks_.size(), OldStarts = ChunkStarts_.size();
  try {
    // Every chunk and index entry taken first, so that a refusal changes nothing.
    uint64_t End = ChunkStarts_.empty() ? 0 : ChunkStarts_.back();
    if (ChunkStarts_.empty()) ChunkStarts_.push_back(0);
    while (End < Start + Text.size()) {
      const uint64_t Size = Chunks_.empty() ? FirstChunk : std::min(LargestChunk, 2 * (End - ChunkStarts_[Chunks_.size() - 1]));
      Chunks_.emplace_back(new char[Size]);
      End += Size;
      ChunkStarts_.push_back(End);
    }
    Index_.reserve((Start + Text.size()) / Stride + 1);
  } catch (const std::bad_alloc&) {
    Chunks_.resize(OldChunks);
    ChunkStarts_.resize(OldStarts);
    throw EOutOfMemory();
  }
  size_t Chunk = ChunkOf(Start);
  for (uint64_t At = Start, Done = 0; Done < Text.size(); ++Chunk) {
    const uint64_t N = std::min<uint64_t>(Text.size() - Done, ChunkStarts_[Chunk + 1] - At);
    std::memcpy(Chunks_[Chunk].get() + (At - ChunkStarts_[Chunk]), Text.data() + Done, N);
    At += N;
    Done += N;
  }
  // Index entries for each stride boundary the text crosses.
  uint64_t At = Start;
  while (At < Start + Text.size()) {
    const uint64_t Boundary = (At / Stride + 1) * Stride;
    const uint64_t To = std::min<uint64_t>(Boundary, Start + Text.size());
    Counted_ += CountText(Text.data() + (At - Start), To - At);
    if (To == Boundary) Index_.push_back(Counted_);
    At = To;
  }
  Size_ = Start + Text.size();
  return Start;
}

size_t TAddBuffer::ChunkOf(uint64_t Byte) const {
  return static_cast<size_t>(std::upper_bound(ChunkStarts_.begin(), ChunkStarts_.end(), Byte) - ChunkStarts_.begin()) - 1;
}

void TAddBuffer::Read(uint64_t From, uint64_t To, char* Out) const {
  if (From >= To) return;
  for (size_t Chunk = ChunkOf(From); From < To; ++Chunk) {
    const uint64_t N = std::min(To, ChunkStarts_[Chunk + 1]) - From;
    std::memcpy(Out, Chunks_[Chunk].get() + (From - ChunkStarts_[Chunk]), N);
    Out += N;
    From += N;
  }
}

TTextCount TAddBuffer::CountBefore(uint64_t Byte) const {
  const uint64_t Entry = Byte / Stride;
  // At most a stride, within one chunk (every chunk is a whole number of strides).
  char Walk[Stride];
  Read(Entry * Stride, Byte, Walk);
  return Index_[Entry] + CountText(Walk, Byte - Entry * Stride);
}

uint64_t TAddBuffer::ByteAfter(uint64_t From, uint64_t Count, bool Units) const {
  const auto Of = [Units](const TTextCount& C) { return Units ? C.Units : C.Chars; };
  const uint64_t Target = Of(CountBefore(From)) + Count;
  // The last index entry at or before the target, then a walk of its stride.
  const uint64_t Entry = static_cast<uint64_t>(std::upper_bound(Index_.begin(), Index_.end(), Target,
                                                                [&](uint64_t T, const TTextCount& C) { return T < Of(C); }) -
                                               Index_.begin()) - 1;
  uint64_t At = std::max(Entry * Stride, From), Counted = Of(CountBefore(At));
  char Walk[256];
  while (At < Size_) {
    const uint64_t N = std::min<uint64_t>(sizeof Walk, Size_ - At);
    Read(At, At + N, Walk);
    for (uint64_t I = 0; I < N; ++I, ++At) {
      const uint64_t Step = Units ? UnitsOf(Walk[I]) : !Continues(Walk[I]);
      if (Step == 0) continue;
      if (Counted + Step > Target) return At;
      Counted += Step;
    }
  }
  return At;
}

size_t TAddBuffer::MemoryBytes() const noexcept {
  return (ChunkStarts_.empty() ? 0 : ChunkStarts_.back()) + ChunkStarts_.capacity() * sizeof(uint64_t) +
         Index_.capacity() * sizeof(TTextCount) + Chunks_.capacity() * sizeof(Chunks_[0]);
}

}  // namespace forms
