// UTF-8 helpers of the form library, on FLTK's own: sequence length, encoding,
// lower case.
#include "platform/forms/Utf8.h"

#include <FL/fl_utf8.h>

namespace forms {

namespace {

constexpr uint32_t CapitalSigma = 0x3A3, FinalSigma = 0x3C2;

// The character at S[I] and its length; false for a byte that starts none.
bool CharacterAt(std::string_view S, size_t I, uint32_t& CodePoint, size_t& N) {
  int Length = 1;
  CodePoint = fl_utf8decode(S.data() + I, S.data() + S.size(), &Length);
  N = Length > 0 ? static_cast<size_t>(Length) : 1;
  return N > 1 || static_cast<unsigned char>(S[I]) < 0x80;
}

// A letter that has a case.
bool IsCased(uint32_t C) {
  return static_cast<uint32_t>(fl_tolower(C)) != C || static_cast<uint32_t>(fl_toupper(C)) != C;
}

}  // namespace

size_t Utf8Length(std::string_view S, size_t I) {
  uint32_t C = 0;
  size_t N = 1;
  CharacterAt(S, I, C, N);
  return N;
}

void Utf8Append(std::string& Out, uint32_t CodePoint) {
  char Bytes[4];
  Out.append(Bytes, static_cast<size_t>(fl_utf8encode(CodePoint, Bytes)));
}

uint32_t LowerCase(uint32_t C) {
  // The two Cyrillic capitals with a grave accent are missing from FLTK 1.3's table.
  if (C == 0x400 || C == 0x40D) return C + 0x50;
  return static_cast<uint32_t>(fl_tolower(C));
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
