// The visible part of a one-line box's text: read a piece at a time and measured as it comes.
#include "platform/forms/list/VisibleText.h"

#include <algorithm>

namespace forms {

namespace {

constexpr uint64_t Stretch = 256;  // bytes read and measured at a time

bool Continues(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

// The bytes of Piece up to its last whole character (all of it when Whole:
// the text ends there).
size_t WholeCharacters(std::string_view Piece, bool Whole) {
  if (Whole || Piece.empty()) return Piece.size();
  size_t End = Piece.size();
  while (End > 0 && Continues(Piece[End - 1])) --End;  // back to the last lead byte
  if (End == 0) return Piece.size();  // no lead byte: bytes that start nothing
  const auto Lead = static_cast<unsigned char>(Piece[End - 1]);
  const size_t Need = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
  return Piece.size() - (End - 1) >= Need ? Piece.size() : End - 1;
}

size_t NextCharacter(std::string_view S, size_t I) {
  ++I;
  while (I < S.size() && Continues(S[I])) ++I;
  return I;
}

// Walks the text from From in measured pieces until Stop(width so far, piece,
// its width) is true for a piece; that piece is handed to Inside, which looks
// through its characters. Returns false when the text ended first.
template <class TStop, class TInside>
bool WalkMeasured(const TPieceTable& Text, uint64_t& From, double& Width, const TMeasureText& Measure,
                  const TStop& Stop, const TInside& Inside) {
  const uint64_t Length = Text.Length();
  std::string Piece;
  while (From < Length) {
    const uint64_t N = std::min(Stretch, Length - From);
    Piece = Text.Text(From, From + N);
    Piece.resize(WholeCharacters(Piece, From + N == Length));
    if (Piece.empty()) Piece = Text.Text(From, From + N);  // a character longer than a piece: bytes as they are
    const double W = Measure(Piece);
    if (Stop(Width, W)) {
      Inside(Piece);
      return true;
    }
    Width += W;
    From += Piece.size();
  }
  return false;
}

}  // namespace

std::string TextFrom(const TPieceTable& Text, uint64_t From, uint64_t Bytes) {
  From = std::min(From, Text.Length());
  const uint64_t To = std::min(Text.Length(), From + Bytes);
  std::string Out = Text.Text(From, To);
  Out.resize(WholeCharacters(Out, To == Text.Length()));
  return Out;
}

TVisibleText VisibleText(const TPieceTable& Text, uint64_t From, double Width, const TMeasureText& Measure) {
  TVisibleText Out{"", 0};
  if (Width <= 0) return Out;
  uint64_t At = From;
  double Done = 0;
  WalkMeasured(
      Text, At, Done, Measure, [&](double Sum, double W) { return Sum + W >= Width; },
      [&](std::string_view Piece) {
        // Characters of the last piece until one reaches the edge.
        size_t I = 0;
        while (I < Piece.size()) {
          const size_t Next = NextCharacter(Piece, I);
          Done += Measure(Piece.substr(I, Next - I));
          I = Next;
          if (Done >= Width) break;
        }
        At += I;
      });
  Out.Text = Text.Text(From, At);
  Out.Width = Done;
  return Out;
}

uint64_t ByteAtX(const TPieceTable& Text, uint64_t From, double X, const TMeasureText& Measure) {
  if (X <= 0) return From;
  uint64_t At = From;
  double Done = 0;
  WalkMeasured(
      Text, At, Done, Measure, [&](double Sum, double W) { return Sum + W > X; },
      [&](std::string_view Piece) {
        // The boundary before the character under X, or after it when nearer.
        size_t Before = 0;
        while (Before < Piece.size()) {
          const size_t Next = NextCharacter(Piece, Before);
          const double Right = Done + Measure(Piece.substr(Before, Next - Before));
          if (Right > X) {
            if (Right - X < X - Done) Before = Next;
            break;
          }
          Before = Next;
          Done = Right;
        }
        At += Before;
      });
  return At;
}

}  // namespace forms
