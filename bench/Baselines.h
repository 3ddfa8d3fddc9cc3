// Baselines that the benchmarks measure our code against. Each lives in its own
// translation unit so that the compiler cannot fold it into the timing loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One plain pass that sums every element into 64 bits.
int64_t PlainSum64(const int32_t* Values, size_t Count);

// Count numbers 0..99 from std::mt19937 through
// std::uniform_int_distribution<int>, into a new vector.
std::vector<int32_t> Mt19937Fill(size_t Count, uint32_t Seed);

// The list text the everyday way: "  " + std::to_string(v), appended one by one.
std::string ToStringListText(const int32_t* Values, size_t Count);
