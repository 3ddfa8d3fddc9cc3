// UTF-8 helpers of the form library: sequence length, decoding, encoding, lower case.
#include "platform/forms/Utf8.h"

namespace forms {

size_t Utf8Length(std::string_view S, size_t I) {
  const auto C = static_cast<unsigned char>(S[I]);
  size_t N = C < 0x80 ? 1 : (C >> 5) == 0x6 ? 2 : (C >> 4) == 0xE ? 3 : (C >> 3) == 0x1E ? 4 : 1;
  if (I + N > S.size()) return 1;
  for (size_t K = 1; K < N; ++K)
    if ((static_cast<unsigned char>(S[I + K]) & 0xC0) != 0x80) return 1;
  return N;
}

uint32_t Utf8Decode(std::string_view S, size_t I, size_t N) {
  const auto C = static_cast<unsigned char>(S[I]);
  if (N == 1) return C;
  uint32_t Cp = C & (0x7F >> N);
  for (size_t K = 1; K < N; ++K) Cp = (Cp << 6) | (static_cast<unsigned char>(S[I + K]) & 0x3F);
  return Cp;
}

void Utf8Append(std::string& Out, uint32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

uint32_t LowerCase(uint32_t C) {
  if (C >= 'A' && C <= 'Z') return C + 32;
  if ((C >= 0xC0 && C <= 0xDE && C != 0xD7)) return C + 32;
  if (C >= 0x100 && C <= 0x137 && C != 0x130 && C % 2 == 0) return C + 1;
  if (C >= 0x139 && C <= 0x148 && C % 2 == 1) return C + 1;
  if (C >= 0x14A && C <= 0x177 && C % 2 == 0) return C + 1;
  if (C == 0x178) return 0xFF;
  if (C >= 0x179 && C <= 0x17E && C % 2 == 1) return C + 1;
  if (C >= 0x391 && C <= 0x3AB && C != 0x3A2) return C + 32;
  if (C >= 0x400 && C <= 0x40F) return C + 80;
  if (C >= 0x410 && C <= 0x42F) return C + 32;
  return C;
}

}  // namespace forms
