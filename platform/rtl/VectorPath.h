// The widest vectors the processor has, found once at run time. The code that
// has a path for each (the generator's fill, the list text) asks here which to
// take; every path gives the same result, only faster on wider vectors.
#pragma once

enum class TVectorPath { Sse2, Avx2, Avx512 };

// The widest path this processor and its system support. x86-64 always has
// SSE2; the AVX-512 path needs its foundation and byte/word instructions.
TVectorPath WidestVectorPath() noexcept;

// The path in use: the widest, unless UseVectorPath chose another.
TVectorPath CurrentVectorPath() noexcept;

// Makes Path the one in use, for tests and benchmarks that compare the paths.
// False, with nothing changed, when the processor lacks it.
bool UseVectorPath(TVectorPath Path) noexcept;

const char* VectorPathName(TVectorPath Path) noexcept;
