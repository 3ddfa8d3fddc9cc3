// UTF-8 helpers of the form library: sequence length, encoding, lower case.
#include "platform/forms/Utf8.h"

namespace forms {

namespace {

constexpr uint32_t CapitalSigma = 0x3A3, FinalSigma = 0x3C2;

// The character at S[I] and its length; false for a byte that starts none (its
// length is then 1). Shortest forms only, up to U+10FFFF; the halves of a
// UTF-16 pair pass as characters, as the toolkit's decoder lets them.
bool CharacterAt(std::string_view S, size_t I, uint32_t& CodePoint, size_t& N) {
  N = 1;
  const auto Byte = [&](size_t K) { return static_cast<unsigned char>(S[I + K]); };
  const unsigned Lead = Byte(0);
  if (Lead < 0x80) {
    CodePoint = Lead;
    return true;
  }
  size_t Length = 0;
  uint32_t C = 0;
  unsigned Low = 0x80, High = 0xBF;  // the second byte's range
  if (Lead >= 0xC2 && Lead <= 0xDF) Length = 2, C = Lead & 0x1F;
  else if (Lead >= 0xE0 && Lead <= 0xEF) Length = 3, C = Lead & 0x0F, Low = Lead == 0xE0 ? 0xA0 : 0x80;
  else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, C = Lead & 0x07;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else {
    return false;
  }
  if (S.size() - I < Length) return false;
  for (size_t K = 1; K < Length; ++K) {
    const unsigned Next = Byte(K);
    if (Next < Low || Next > High) return false;
    Low = 0x80, High = 0xBF;
    C = (C << 6) | (Next & 0x3F);
  }
  CodePoint = C;
  N = Length;
  return true;
}

}  // namespace

size_t Utf8Length(std::string_view S, size_t I) {
  uint32_t C = 0;
  size_t N = 1;
  CharacterAt(S, I, C, N);
  return N;
}

void Utf8Append(std::string& Out, uint32_t C) {
  if (C > 0x10FFFF) C = 0xFFFD;
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

size_t Utf16Length(std::string_view Text) noexcept {
  size_t Units = 0;
  for (size_t I = 0; I < Text.size();) {
    uint32_t C = 0;
    size_t N = 1;
    CharacterAt(Text, I, C, N);
    Units += N == 4 ? 2 : 1;
    I += N;
  }
  return Units;
}

uint32_t LowerCase(uint32_t C) {
  // The two Cyrillic capitals with a grave accent are missing from the toolkit's table.
  if (C == 0x400 || C == 0x40D) return C + 0x50;
  return ToolkitLowerCase(C);
}

std::string LowerCaseFrom(std::string_view Text, size_t From) {
  std::string Out(Text.substr(0, From));
  Out.reserve(Text.size());
  bool AfterCased = false;  // the character before is a letter with a case
  for (size_t I = 0; I < Text.size();) {
    uint32_t C = 0;
    size_t N = 1;
    const bool Valid = CharacterAt(Text, I, C, N);
    if (I >= From) {
      if (!Valid) {
        Out += Text[I];
      } else {
        uint32_t Lower = LowerCase(C);
        if (C == CapitalSigma && AfterCased) {
          // At the end of a word (no letter follows) sigma takes its final form.
          uint32_t Next = 0;
          size_t NextN = 1;
          const size_t J = I + N;
          if (J >= Text.size() || !CharacterAt(Text, J, Next, NextN) || !IsCased(Next)) Lower = FinalSigma;
        }
        Utf8Append(Out, Lower);
      }
    }
    AfterCased = Valid && IsCased(C);
    I += N;
  }
  return Out;
}

}  // namespace forms
