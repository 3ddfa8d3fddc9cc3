// UTF-8 helpers of the form library: sequence length, decoding, encoding, lower case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace forms {

// Bytes of the character starting at S[I]; 1 for a byte that starts none.
size_t Utf8Length(std::string_view S, size_t I);
// The code point of the N bytes at S[I] (N from Utf8Length).
uint32_t Utf8Decode(std::string_view S, size_t I, size_t N);
void Utf8Append(std::string& Out, uint32_t CodePoint);
// Lower case for the Latin, Greek and Cyrillic letters a file name may hold.
uint32_t LowerCase(uint32_t CodePoint);

}  // namespace forms
