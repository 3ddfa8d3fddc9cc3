// The text typed and pasted into a box: its chunks and its character index.
#include "platform/forms/AddBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/rtl/SysUtils.h"

namespace forms {

namespace {

// Stores appended text in a list of chunks and answers questions about it in bytes or characters.
// ChunkStarts_ holds the offset of each chunk and the end of the last, and ChunkOf searches it to
// find the chunk of an offset for both writing and reading. Appending also extends CharIndex_ by
// an entry for each stride boundary reached. CharsBefore starts from such an entry and counts the
// rest; ByteAfter goes the opposite way.
constexpr uint64_t FirstChunk = 4096, LargestChunk = uint64_t{1} << 20;

bool Continues(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

uint64_t CountChars(const char* P, size_t N) {
  uint64_t Count = 0;
  for (size_t I = 0; I < N; ++I) Count += !Continues(P[I]);
  return Count;
}

}  // namespace

uint64_t TAddBuffer::Append(std::string_view Text) {
  const uint64_t Start = Size_;
  if (Text.empty()) return Start;
  const size_t OldChunks = Chunks_.size(), OldStarts = ChunkStarts_.size();
  try {
    // Every chunk and index entry taken first, so that a refusal changes nothing.
    uint64_t End = ChunkStarts_.empty() ? 0 : ChunkStarts_.back();
    if (ChunkStarts_.empty()) ChunkStarts_.push_back(0);
    while (End < Start + Text.size()) {
      // A new chunk has twice the size of the last one, 4096, 8192, 16384 and so on up to
      // LargestChunk; End less the start of the last chunk is that chunk's size.
      const uint64_t Size = Chunks_.empty() ? FirstChunk : std::min(LargestChunk, 2 * (End - ChunkStarts_[Chunks_.size() - 1]));
      Chunks_.emplace_back(new char[Size]);
      End += Size;
      ChunkStarts_.push_back(End);
    }
    // With the room reserved here, the push_back further down cannot throw once bytes and counts
    // have begun to change.
    CharIndex_.reserve((Start + Text.size()) / Stride + 1);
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
    // With Start 4000 and 200 bytes, the first pass counts 96 bytes up to 4096 and pushes an
    // entry; the second counts the other 104 and pushes none.
    const uint64_t Boundary = (At / Stride + 1) * Stride;
    const uint64_t To = std::min<uint64_t>(Boundary, Start + Text.size());
    Chars_ += CountChars(Text.data() + (At - Start), To - At);
    if (To == Boundary) CharIndex_.push_back(Chars_);
    At = To;
  }
  Size_ = Start + Text.size();
  return Start;
}

size_t TAddBuffer::ChunkOf(uint64_t Byte) const {
  return static_cast<size_t>(std::upper_bound(ChunkStarts_.begin(), ChunkStarts_.end(), Byte) - ChunkStarts_.begin()) - 1;
}

void TAddBuffer::Read(uint64_t From, uint64_t To, char* Out) const {
  // An empty range ends here, before ChunkOf, which needs at least one chunk start; CharsBefore(0)
  // on an empty buffer depends on it.
  if (From >= To) return;
  for (size_t Chunk = ChunkOf(From); From < To; ++Chunk) {
    const uint64_t N = std::min(To, ChunkStarts_[Chunk + 1]) - From;
    std::memcpy(Out, Chunks_[Chunk].get() + (From - ChunkStarts_[Chunk]), N);
    Out += N;
    From += N;
  }
}

uint64_t TAddBuffer::CharsBefore(uint64_t Byte) const {
  const uint64_t Entry = Byte / Stride;
  uint64_t Count = CharIndex_[Entry];
  // At most a stride, through at most two chunks (every chunk is a whole number of strides).
  char Walk[Stride];
  Read(Entry * Stride, Byte, Walk);
  return Count + CountChars(Walk, Byte - Entry * Stride);
}

// For "aéb" from 0 with 2 characters the target is 2: a and é raise the count to 2, the second
// byte of é is passed over, and 3, where b starts, is returned. A target at or past the end gives
// Size_.
uint64_t TAddBuffer::ByteAfter(uint64_t From, uint64_t Chars) const {
  const uint64_t Target = CharsBefore(From) + Chars;
  // The last index entry at or before the target, then a walk of its stride.
  const uint64_t Entry =
      static_cast<uint64_t>(std::upper_bound(CharIndex_.begin(), CharIndex_.end(), Target) - CharIndex_.begin()) - 1;
  uint64_t At = std::max(Entry * Stride, From), Count = CharsBefore(At);
  char Walk[256];
  while (At < Size_) {
    const uint64_t N = std::min<uint64_t>(sizeof Walk, Size_ - At);
    Read(At, At + N, Walk);
    for (uint64_t I = 0; I < N; ++I, ++At) {
      if (!Continues(Walk[I])) {
        if (Count == Target) return At;
        ++Count;
      }
    }
  }
  return At;
}

size_t TAddBuffer::MemoryBytes() const noexcept {
  return (ChunkStarts_.empty() ? 0 : ChunkStarts_.back()) + ChunkStarts_.capacity() * sizeof(uint64_t) +
         CharIndex_.capacity() * sizeof(uint64_t) + Chunks_.capacity() * sizeof(Chunks_[0]);
}

}  // namespace forms
