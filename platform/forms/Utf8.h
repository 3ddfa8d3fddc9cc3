// UTF-8 helpers of the form library: sequence length, encoding, lower case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace forms {

// Bytes of the character starting at S[I]; 1 for a byte that starts none.
size_t Utf8Length(std::string_view S, size_t I);
void Utf8Append(std::string& Out, uint32_t CodePoint);
// The lower case of a letter (Latin, Greek, Cyrillic and the rest of the
// toolkit's table); any other code point as it is.
uint32_t LowerCase(uint32_t CodePoint);
// Text with every character from byte From on in lower case; those before are
// kept, and count as what precedes. A capital sigma that ends a word becomes the
// final sigma. Bytes that are no character are kept as they are.
std::string LowerCaseFrom(std::string_view Text, size_t From);
// The UTF-16 length of a UTF-8 text, as the system's controls hold it: a unit
// for each character of the basic plane and for each byte that starts none (it
// becomes U+FFFD), two for each beyond.
size_t Utf16Length(std::string_view Text) noexcept;
// The toolkit's table as it is, and whether a letter has another case
// (CaseTable.cpp).
uint32_t ToolkitLowerCase(uint32_t CodePoint);
bool IsCased(uint32_t CodePoint);

}  // namespace forms
