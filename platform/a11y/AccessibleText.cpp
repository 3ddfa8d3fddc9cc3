// Character offsets and text pieces of an edit box's text, for the screen reader.
#include "platform/a11y/AccessibleText.h"

#include <algorithm>

namespace Accessibility {

namespace {
bool IsContinuation(unsigned char C) noexcept { return (C & 0xC0) == 0x80; }
bool IsSpace(unsigned char C) noexcept { return C == ' ' || (C >= '\t' && C <= '\r'); }
// The length a lead byte announces (1 for a byte that starts no character).
size_t LeadLength(unsigned char C) noexcept {
  return C < 0x80 ? 1 : (C >> 5) == 0x6 ? 2 : (C >> 4) == 0xE ? 3 : (C >> 3) == 0x1E ? 4 : 1;
}
}  // namespace

size_t CharLength(std::string_view S, size_t I) noexcept {
  const size_t N = LeadLength(static_cast<unsigned char>(S[I]));
  if (I + N > S.size()) return 1;
  for (size_t K = 1; K < N; ++K)
    if (!IsContinuation(static_cast<unsigned char>(S[I + K]))) return 1;
  return N;
}

size_t PreviousChar(std::string_view S, size_t I) noexcept {
  // A character is at most four bytes: the longest one that ends at I (a
  // continuation byte on its own would count as one).
  for (size_t Back = std::min<size_t>(4, I); Back > 1; --Back)
    if (CharLength(S, I - Back) == Back) return I - Back;
  return I - 1;
}

size_t WholeCharacters(std::string_view S) noexcept {
  // The last byte that starts a character: at most three continuations back.
  size_t Lead = S.size();
  for (int Back = 0; Lead > 0 && Back < 4; ++Back)
    if (!IsContinuation(static_cast<unsigned char>(S[--Lead]))) break;
  if (Lead == S.size() || IsContinuation(static_cast<unsigned char>(S[Lead]))) return S.size();
  return Lead + LeadLength(static_cast<unsigned char>(S[Lead])) > S.size() ? Lead : S.size();
}

char32_t CodePointAt(std::string_view S, size_t I) noexcept {
  if (I >= S.size()) return 0;
  const size_t N = CharLength(S, I);
  const auto C = static_cast<unsigned char>(S[I]);
  if (N == 1) return C < 0x80 ? C : 0xFFFD;
  char32_t Cp = C & (0x7F >> N);
  for (size_t K = 1; K < N; ++K) Cp = (Cp << 6) | (static_cast<unsigned char>(S[I + K]) & 0x3F);
  return Cp;
}

void TTextIndex::Build(std::string_view Text) {
  Valid_ = true;
  Size_ = Text.size();
  Marks_.clear();
  // Most texts are ASCII: one pass that the compiler vectorises decides it.
  unsigned char Any = 0;
  for (const char C : Text) Any |= static_cast<unsigned char>(C);
  Ascii_ = Any < 0x80;
  if (Ascii_) {
    Chars_ = Text.size();
    return;
  }
  size_t Chars = 0;
  for (size_t I = 0; I < Text.size(); I += CharLength(Text, I), ++Chars)
    if (Chars % Step == 0) Marks_.push_back(I);
  Chars_ = Chars;
}

void TTextIndex::Replaced(std::string_view Text, size_t At, size_t Removed, size_t Inserted) {
  if (!Valid_ || !Ascii_ || Size_ + Inserted - Removed != Text.size() || At + Inserted > Text.size()) {
    Valid_ = false;
    return;
  }
  // An ASCII text stays ASCII when what came in is ASCII.
  for (size_t I = At; I < At + Inserted; ++I)
    if (static_cast<unsigned char>(Text[I]) >= 0x80) {
      Valid_ = false;
      return;
    }
  Size_ = Chars_ = Text.size();
}

size_t TTextIndex::CharCount(std::string_view Text) {
  Check(Text);
  return Chars_;
}

size_t TTextIndex::ByteOf(std::string_view Text, size_t Char) {
  Check(Text);
  if (Char >= Chars_) return Text.size();
  if (Ascii_) return Char;
  size_t I = Marks_[Char / Step];
  for (size_t K = Char % Step; K > 0; --K) I += CharLength(Text, I);
  return I;
}

size_t TTextIndex::CharOf(std::string_view Text, size_t Byte) {
  Check(Text);
  if (Byte >= Text.size()) return Chars_;
  if (Ascii_) return Byte;
  const auto Mark = std::upper_bound(Marks_.begin(), Marks_.end(), Byte) - 1;
  size_t Char = static_cast<size_t>(Mark - Marks_.begin()) * Step;
  for (size_t I = *Mark; I + CharLength(Text, I) <= Byte; I += CharLength(Text, I)) ++Char;
  return Char;
}

namespace {

bool SpaceAt(std::string_view S, size_t I) { return IsSpace(static_cast<unsigned char>(S[I])); }

// Word starts: a character other than white space after white space or at the
// start. Word ends: white space (or the end) after such a character.
bool IsBoundary(std::string_view S, size_t I, TBoundary B) {
  if (B == TBoundary::WordStart) return I < S.size() && !SpaceAt(S, I) && (I == 0 || SpaceAt(S, I - 1));
  return I > 0 && !SpaceAt(S, I - 1) && (I == S.size() || SpaceAt(S, I));
}

// The last boundary at or before I (the start when there is none), and the
// first after I (the end when there is none). White space is ASCII, so the
// walk may go byte by byte.
size_t BoundaryAtOrBefore(std::string_view S, size_t I, TBoundary B) {
  for (; I > 0; --I)
    if (IsBoundary(S, I, B)) return I;
  return 0;
}
size_t BoundaryAfter(std::string_view S, size_t I, TBoundary B) {
  for (++I; I < S.size(); ++I)
    if (IsBoundary(S, I, B)) return I;
  return S.size();
}

}  // namespace

std::pair<size_t, size_t> TextPiece(std::string_view S, size_t At, TBoundary B, TWhere Where) {
  const size_t N = S.size();
  At = std::min(At, N);
  for (int Back = 0; Back < 3 && At > 0 && At < N && IsContinuation(static_cast<unsigned char>(S[At])); ++Back) --At;
  switch (B) {
    case TBoundary::Char: {
      auto Next = [&](size_t I) { return I < N ? I + CharLength(S, I) : N; };
      if (Where == TWhere::Before) return At == 0 ? std::pair<size_t, size_t>{0, 0} : std::pair{PreviousChar(S, At), At};
      if (Where == TWhere::At) return {At, Next(At)};
      return {Next(At), Next(Next(At))};
    }
    case TBoundary::WordStart:
    case TBoundary::WordEnd: {
      const size_t Start = BoundaryAtOrBefore(S, At, B);
      const size_t End = At >= N ? N : BoundaryAfter(S, At, B);
      if (Where == TWhere::At) return {Start, End};
      if (Where == TWhere::Before)
        return Start == 0 ? std::pair<size_t, size_t>{0, 0} : std::pair{BoundaryAtOrBefore(S, Start - 1, B), Start};
      return End >= N ? std::pair{N, N} : std::pair{End, BoundaryAfter(S, End, B)};
    }
    default:  // one line, one sentence: the whole text
      if (Where == TWhere::At) return {0, N};
      if (Where == TWhere::Before) return {0, 0};
      return {N, N};
  }
}

}  // namespace Accessibility
