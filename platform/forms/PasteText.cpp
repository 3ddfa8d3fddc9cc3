// What a paste brings into an edit box: a clipboard text made valid UTF-8 and
// cut to its first line.
#include "platform/forms/PasteText.h"

#include <cstdint>
#include <cstring>

namespace forms {

namespace {

// Bytes of the well-formed sequence at S[I], 0 when none starts there.
size_t WellFormedAt(std::string_view S, size_t I) noexcept {
  // Unsigned, so that bytes from 0x80 compare as 128 and up. It checks no bounds: callers test the
  // remaining size before reading past the first byte.
  const auto B = [&](size_t K) { return static_cast<unsigned char>(S[I + K]); };
  const unsigned char C = B(0);
  if (C < 0x80) return 1;
  size_t N = 0;
  // Narrowed for four lead bytes: E0 and F0 to refuse overlong forms, ED to refuse surrogates, F4
  // to stop at U+10FFFF. So E0 80 80 fails because 80 is below A0.
  unsigned char Low = 0x80, High = 0xBF;  // the range of the second byte
  if (C >= 0xC2 && C <= 0xDF) N = 2;
  else if (C >= 0xE0 && C <= 0xEF) N = 3, Low = C == 0xE0 ? 0xA0 : 0x80, High = C == 0xED ? 0x9F : 0xBF;
  else if (C >= 0xF0 && C <= 0xF4) N = 4, Low = C == 0xF0 ? 0x90 : 0x80, High = C == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // The size test must stay first; it keeps B(1) and the loop below inside S when the text ends in
  // mid-sequence.
  if (S.size() - I < N || B(1) < Low || B(1) > High) return 0;
  for (size_t K = 2; K < N; ++K)
    if ((B(K) & 0xC0) != 0x80) return 0;
  return N;
}

}  // namespace

bool ValidUtf8(std::string_view Text) noexcept {
  for (size_t I = 0; I < Text.size();) {
    uint64_t Eight = 0;  // eight ASCII bytes at a time: a long paste is checked quickly
    // memcpy reads from any alignment. A block with a byte above 0x7F falls through to one single
    // step, then blocks are tried again; 20 ASCII bytes take two blocks and four steps.
    if (Text.size() - I >= 8 && (std::memcpy(&Eight, Text.data() + I, 8), (Eight & 0x8080808080808080u) == 0)) {
      I += 8;
      continue;
    }
    const size_t N = WellFormedAt(Text, I);
    if (N == 0) return false;
    I += N;
  }
  return true;
}

std::string RepairedUtf8(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    const size_t N = WellFormedAt(Text, I);
    if (N == 0) {
      Out += "\xEF\xBF\xBD";
      // Moves on one byte only, so a good character after a broken start survives: E2 82 41
      // becomes two U+FFFD and an A.
      ++I;
    } else {
      Out.append(Text.substr(I, N));
      I += N;
    }
  }
  return Out;
}

std::string Utf8FromLatin1(std::string_view Text) {
  // Counts the bytes from 0x80 up, each of which takes two in UTF-8, so the reserve is exact. E9
  // becomes C3 A9.
  size_t High = 0;
  for (const char C : Text) High += static_cast<unsigned char>(C) >> 7;
  std::string Out;
  Out.reserve(Text.size() + High);
  for (const char C : Text) {
    const auto B = static_cast<unsigned char>(C);
    if (B < 0x80) {
      Out += C;
    } else {
      Out += static_cast<char>(0xC0 | (B >> 6));
      Out += static_cast<char>(0x80 | (B & 0x3F));
    }
  }
  return Out;
}

std::string_view FirstLine(std::string_view Text) noexcept {
  // The result is a view into the caller's text, empty when the text starts with a break.
  const size_t End = Text.find_first_of("\r\n");
  return End == std::string_view::npos ? Text : Text.substr(0, End);
}

std::u16string_view FirstLine(std::u16string_view Text) noexcept {
  const size_t End = Text.find_first_of(u"\r\n");
  return End == std::u16string_view::npos ? Text : Text.substr(0, End);
}

void RepairUtf16(std::u16string& Text) noexcept {
  const auto High = [](char16_t C) { return C >= 0xD800 && C <= 0xDBFF; };
  const auto Low = [](char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; };
  for (size_t I = 0; I < Text.size(); ++I) {
    // Skips the second half of a good pair. In D83D D83D DE00 the first unit is replaced and the
    // pair after it kept.
    if (High(Text[I]) && I + 1 < Text.size() && Low(Text[I + 1])) ++I;
    else if (High(Text[I]) || Low(Text[I])) Text[I] = 0xFFFD;
  }
}

}  // namespace forms
