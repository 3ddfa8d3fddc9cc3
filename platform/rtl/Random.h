// The run-time library's pseudo-random generator.
#pragma once

#include <cstddef>
#include <cstdint>

// Reseeds the generator from the clock: the low 32 bits of the high-resolution
// counter (nanoseconds of CLOCK_MONOTONIC; the performance counter on Windows),
// or the millisecond tick count when that counter is not available.
void Randomize();

// Reseeds from a given 32-bit seed; the same seed gives the same sequence.
void RandSeed(uint32_t Seed);

// The seed of the last reseed, for tests.
uint32_t LastSeed();

// Both draw from 0..Range-1 and need Range > 0: there is no empty range to
// draw from, and no caller asks for one (the program draws from 0..99).

// Next number uniformly distributed over 0..Range-1, without bias.
int32_t Random(int32_t Range);

// Fills Out[0..Count) with numbers uniformly distributed over 0..Range-1, in
// index order, and advances the generator past them.
void RandomFill(int32_t* Out, size_t Count, int32_t Range);

// The generator's whole state at one point of its stream. A copy taken there
// gives the same numbers from there on, apart from the generator itself: a
// fill can be made again piece by piece from states kept along the way.
struct TRandomState {
  static constexpr int Lanes = 8;
  static constexpr int BlockWords = 2 * Lanes;
  uint64_t S0[Lanes], S1[Lanes], S2[Lanes], S3[Lanes];
  uint32_t Block[BlockWords];
  int32_t Next = BlockWords;  // index of the next unread word of Block
  uint32_t Seed = 0;
};

// A copy of the generator as it is now (seeded from the clock first if it
// never was), and the generator set to a copy.
TRandomState RandomState();
void SetRandomState(const TRandomState& State);

// RandomFill from State instead of the generator, advancing State past the
// numbers; the generator itself is untouched. The same numbers as RandomFill
// gives from the same state, however a fill is split.
void RandomFill(TRandomState& State, int32_t* Out, size_t Count, int32_t Range);
