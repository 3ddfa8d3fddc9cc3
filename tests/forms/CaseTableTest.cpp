// The form library's own UTF-8 decoding and case table against FLTK's, which the
// Linux build draws its texts with: every code point, and every byte sequence of
// up to three bytes (four behind each lead byte that starts one).
#include <FL/fl_utf8.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/Utf8.h"

namespace {

TEST(CaseTable, EveryCodePointLowersAndHasACaseAsInTheToolkit) {
  int Wrong = 0;
  for (uint32_t C = 0; C <= 0x10FFFF && Wrong < 10; ++C) {
    const bool Cased = static_cast<uint32_t>(fl_tolower(C)) != C || static_cast<uint32_t>(fl_toupper(C)) != C;
    if (forms::ToolkitLowerCase(C) != static_cast<uint32_t>(fl_tolower(C)) || forms::IsCased(C) != Cased) {
      ADD_FAILURE() << "U+" << std::hex << C;
      ++Wrong;
    }
  }
}

// What the toolkit reads at the start of Bytes: a character's length, 1 for a
// byte that starts none.
size_t ToolkitLength(std::string_view Bytes) {
  int Length = 1;
  fl_utf8decode(Bytes.data(), Bytes.data() + Bytes.size(), &Length);
  return Length > 1 ? static_cast<size_t>(Length) : 1;
}

TEST(CaseTable, SequencesHaveTheToolkitsLengths) {
  int Wrong = 0;
  std::string Bytes(3, '\0');
  const auto Check = [&](size_t Size) {
    const std::string_view S(Bytes.data(), Size);
    if (forms::Utf8Length(S, 0) != ToolkitLength(S) && Wrong++ < 10) {
      ADD_FAILURE() << "bytes " << std::hex << +static_cast<unsigned char>(S[0]) << " "
                    << +static_cast<unsigned char>(Bytes[1]) << " " << +static_cast<unsigned char>(Bytes[2])
                    << " of " << Size;
    }
  };
  for (int A = 0; A < 256; ++A) {
    Bytes[0] = static_cast<char>(A);
    Check(1);
    for (int B = 0; B < 256; ++B) {
      Bytes[1] = static_cast<char>(B);
      Check(2);
      for (int C = 0; C < 256; ++C) {
        Bytes[2] = static_cast<char>(C);
        Check(3);
      }
    }
  }
  // Four bytes: each lead byte from F0 on with continuations around their range.
  Bytes.resize(4);
  for (int A = 0xF0; A < 256; ++A)
    for (int B = 0x70; B < 0xD0; ++B)
      for (int C : {0x7F, 0x80, 0xBF, 0xC0})
        for (int D : {0x7F, 0x80, 0xBF, 0xC0}) {
          Bytes = {static_cast<char>(A), static_cast<char>(B), static_cast<char>(C), static_cast<char>(D)};
          const std::string_view S(Bytes);
          if (forms::Utf8Length(S, 0) != ToolkitLength(S) && Wrong++ < 10) ADD_FAILURE() << std::hex << A << " " << B;
        }
}

}  // namespace
