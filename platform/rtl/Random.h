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

// Next number uniformly distributed over 0..Range-1, without bias. Range > 0.
int32_t Random(int32_t Range);

// Fills Out[0..Count) with numbers uniformly distributed over 0..Range-1, in
// index order, and advances the generator past them.
void RandomFill(int32_t* Out, size_t Count, int32_t Range);
