// Character offsets and text pieces of an edit box's text, for the screen reader.
#include "platform/a11y/AccessibleText.h"

#include <algorithm>
#include <string>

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

using TRange = std::pair<size_t, size_t>;

// Characters and words of S (a window of the text, whose ends count as the
// text's) at At, a character's start.
TRange CharPiece(std::string_view S, size_t At, TWhere Where) {
  const size_t N = S.size();
  auto Next = [&](size_t I) { return I < N ? I + CharLength(S, I) : N; };
  if (Where == TWhere::Before) return At == 0 ? TRange{0, 0} : TRange{PreviousChar(S, At), At};
  if (Where == TWhere::At) return {At, Next(At)};
  return {Next(At), Next(Next(At))};
}

TRange WordPiece(std::string_view S, size_t At, TBoundary B, TWhere Where) {
  const size_t N = S.size();
  const size_t Start = BoundaryAtOrBefore(S, At, B);
  const size_t End = At >= N ? N : BoundaryAfter(S, At, B);
  if (Where == TWhere::At) return {Start, End};
  if (Where == TWhere::Before) return Start == 0 ? TRange{0, 0} : TRange{BoundaryAtOrBefore(S, Start - 1, B), Start};
  return End >= N ? TRange{N, N} : TRange{End, BoundaryAfter(S, End, B)};
}

std::string ReadRange(const TTextSource& T, size_t From, size_t To) {
  std::string Out(To - From, '\0');
  if (To > From) T.Read(From, To, Out.data());
  return Out;
}

// An offset inside a character moves to its start (at most three bytes back).
size_t CharStartAt(const TTextSource& T, size_t At) {
  const size_t N = T.Size();
  At = std::min(At, N);
  if (At == 0 || At == N) return At;
  const size_t From = At > 3 ? At - 3 : 0;
  const std::string W = ReadRange(T, From, At + 1);
  for (int Back = 0; Back < 3 && At > 0 && IsContinuation(static_cast<unsigned char>(W[At - From])); ++Back) --At;
  return At;
}

// A window of [From, To) that begins and ends at characters' starts, unless
// at the text's ends: Base is where it begins.
std::string Window(const TTextSource& T, size_t& Base, size_t To) {
  std::string W = ReadRange(T, Base, To);
  size_t Skip = 0;
  while (Base > 0 && Skip < 3 && Skip < W.size() && IsContinuation(static_cast<unsigned char>(W[Skip]))) ++Skip;
  W.erase(0, Skip);
  Base += Skip;
  if (To < T.Size()) W.resize(WholeCharacters(W));
  return W;
}

TRange Shifted(TRange P, size_t Base) { return {P.first + Base, P.second + Base}; }

// A word found in a window is the text's when its ends lie inside the window
// (or at the text's own ends); else the window doubles, up to WordReachBytes
// on each side, where a word is cut.
TRange WindowedWord(const TTextSource& T, size_t At, TBoundary B, TWhere Where) {
  const size_t N = T.Size();
  for (size_t Half = 64;; Half *= 2) {
    size_t Base = At > Half ? At - Half : 0;
    const std::string W = Window(T, Base, std::min(N, At + Half));
    const size_t End = Base + W.size();
    const TRange P = Shifted(WordPiece(W, At - Base, B, Where), Base);
    const bool Inside = (Base == 0 || (P.first > Base && P.second > Base)) &&
                        (End == N || (P.first < End && P.second < End));
    if (Inside || Half >= WordReachBytes) return P;
  }
}

// Line pieces: piece K starts at the first word start at or after K *
// LinePieceBytes (a few bytes on; past a long run without one, at the first
// character start there), piece 0 at 0. Each start reads a few hundred bytes.
constexpr size_t LineSeek = 256;
size_t LineStartOf(const TTextSource& T, size_t K) {
  if (K == 0) return 0;
  const size_t N = T.Size();
  const size_t Grid = K * LinePieceBytes;
  if (Grid >= N) return N;
  const size_t Limit = std::min(N, Grid + LineSeek);
  // With the byte before the grid line, which tells a word start at it.
  const std::string S = ReadRange(T, Grid - 1, Limit);
  for (size_t I = Grid; I < Limit; ++I)
    if (IsBoundary(S, I - (Grid - 1), TBoundary::WordStart)) return I;
  if (Limit == N) return N;
  size_t I = Grid;
  while (I < Limit && IsContinuation(static_cast<unsigned char>(S[I - (Grid - 1)]))) ++I;
  return I;
}

TRange LinePiece(const TTextSource& T, size_t At, TWhere Where) {
  const size_t N = T.Size();
  if (N == 0) return {0, 0};
  const size_t In = std::min(At, N - 1);  // the end belongs to the last line
  size_t K = In / LinePieceBytes;
  if (In < LineStartOf(T, K)) --K;
  if (Where == TWhere::Before) {
    if (K == 0) return {0, 0};
    --K;
  } else if (Where == TWhere::After) {
    ++K;
  }
  const size_t From = LineStartOf(T, K);
  return {From, From == N ? N : LineStartOf(T, K + 1)};
}

class TStringSource final : public TTextSource {
 public:
  explicit TStringSource(std::string_view Text) : Text_(Text) {}
  size_t Size() const override { return Text_.size(); }
  void Read(size_t From, size_t To, char* Out) const override { Text_.copy(Out, To - From, From); }

 private:
  std::string_view Text_;
};

}  // namespace

std::pair<size_t, size_t> TextPiece(const TTextSource& T, size_t At, TBoundary B, TWhere Where) {
  const size_t N = T.Size();
  At = CharStartAt(T, At);
  switch (B) {
    case TBoundary::Char: {
      // A character is at most four bytes: two after At, one before it.
      const size_t Base = At > 8 ? At - 8 : 0;
      const size_t To = std::min(N, At + 16);
      const std::string W = ReadRange(T, Base, To);
      return Shifted(CharPiece(W, At - Base, Where), Base);
    }
    case TBoundary::WordStart:
    case TBoundary::WordEnd:
      return WindowedWord(T, At, B, Where);
    default:  // a line, a sentence: a line piece
      return LinePiece(T, At, Where);
  }
}

std::pair<size_t, size_t> TextPiece(std::string_view Text, size_t At, TBoundary B, TWhere Where) {
  return TextPiece(TStringSource(Text), At, B, Where);
}

}  // namespace Accessibility
