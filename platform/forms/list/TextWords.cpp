// Word boundaries over a piece table: walks forward and back a piece of text at a time.
#include "platform/forms/list/TextWords.h"

#include <algorithm>
#include <cstring>

namespace forms {

namespace {

constexpr uint64_t Stretch = 256;  // bytes read at a time

// Moves Position forward while IsWord(byte) == Want; returns where it stops.
uint64_t WalkForward(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord, bool Want) {
  const uint64_t Length = Text.Length();
  char Buffer[Stretch];
  while (Position < Length) {
    const uint64_t N = std::min(Stretch, Length - Position);
    Text.Read(Position, Position + N, Buffer);
    for (uint64_t I = 0; I < N; ++I)
      if (IsWord(static_cast<unsigned char>(Buffer[I])) != Want) return Position + I;
    Position += N;
  }
  return Length;
}

// Moves Position back while the byte before it has IsWord(byte) == Want.
uint64_t WalkBack(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord, bool Want) {
  char Buffer[Stretch];
  while (Position > 0) {
    const uint64_t N = std::min(Stretch, Position);
    Text.Read(Position - N, Position, Buffer);
    for (uint64_t I = N; I-- > 0;)
      if (IsWord(static_cast<unsigned char>(Buffer[I])) != Want) return Position - N + I + 1;
    Position -= N;
  }
  return 0;
}

}  // namespace

bool IsWordByte(unsigned char C) noexcept {
  return C >= 0x80 || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
         (C != 0 && std::strchr("#%&-/@\\_~", C) != nullptr);
}

uint64_t WordStart(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord) {
  Position = std::min(Position, Text.Length());
  return WalkBack(Text, WalkBack(Text, Position, IsWord, false), IsWord, true);
}

uint64_t WordEnd(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord) {
  return WalkForward(Text, WalkForward(Text, Position, IsWord, false), IsWord, true);
}

uint64_t NextWordStart(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord) {
  return WalkForward(Text, WalkForward(Text, Position, IsWord, true), IsWord, false);
}

uint64_t MouseWordStart(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord) {
  return WalkBack(Text, std::min(Position, Text.Length()), IsWord, true);
}

uint64_t MouseWordEnd(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord) {
  return WalkForward(Text, Position, IsWord, true);
}

std::pair<uint64_t, uint64_t> WordAt(const TPieceTable& Text, uint64_t Position, TIsWordByte IsWord) {
  const uint64_t Length = Text.Length();
  Position = std::min(Position, Length);
  uint64_t Mark = Position, End = Position;
  // The character at the click is taken in (the one before it at the end);
  // from there only over word bytes, either way: a click beside a gap selects
  // the gap's one byte, not the word beyond it.
  if (End < Length) ++End;
  else if (Mark > 0) --Mark;
  return {MouseWordStart(Text, Mark, IsWord), MouseWordEnd(Text, End, IsWord)};
}

}  // namespace forms
