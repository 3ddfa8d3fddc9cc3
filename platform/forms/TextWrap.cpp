// Text wrapping for the error box: lines no wider than a width, measured by a
// function the caller gives (so that it needs no display).
#include "platform/forms/TextWrap.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/forms/Utf8.h"

namespace forms {

namespace {

// What one drawn line may hold whatever its width: one X request carries a
// line, and characters of no width (joiners, combining marks) would otherwise
// make a line of any length.
constexpr size_t MaxLineGlyphs = 1000, MaxLineBytes = 4000;

}  // namespace

// A line takes in at most its bytes and the line break that ends it; one more
// line's worth shows that the text goes on past the last.
size_t WrapReach(size_t MaxLines) noexcept { return (MaxLines + 1) * (MaxLineBytes + 1); }

std::vector<std::string> WrapText(std::string_view Text, int Width, size_t MaxLines, int& Widest,
                                  const TMeasure& Measure) {
  std::vector<std::string> Lines;
  std::string Line;
  double LineWidth = 0;
  size_t BreakAt = std::string::npos;  // bytes of Line up to its last space
  double BreakWidth = 0;
  size_t Glyphs = 0, BreakGlyphs = 0;  // characters of Line, and up to its last space
  double AsciiWidth[128] = {};
  Widest = 0;
  auto WidthOf = [&](const std::string& Piece) {
    const auto C = static_cast<unsigned char>(Piece[0]);
    if (Piece.size() == 1 && C < 128) {
      if (AsciiWidth[C] == 0) AsciiWidth[C] = Measure(Piece);
      return AsciiWidth[C];
    }
    return Measure(Piece);
  };
  auto Finish = [&](std::string Done, double W) {
    Widest = std::max(Widest, static_cast<int>(std::ceil(W)));
    Lines.push_back(std::move(Done));
  };
  size_t I = 0;
  while (I < Text.size()) {
    if (Lines.size() >= MaxLines) break;
    const size_t N = Utf8Length(Text, I);
    std::string Piece(Text.substr(I, N));
    if (N == 1 && static_cast<unsigned char>(Piece[0]) < 0x80 && !std::isprint(static_cast<unsigned char>(Piece[0]))) {
      if (Piece[0] == '\n') {
        Finish(std::move(Line), LineWidth);
        Line.clear(), LineWidth = 0, Glyphs = 0, BreakAt = std::string::npos;
        I += N;
        continue;
      }
      Piece = " ";  // other control characters show as spaces
    } else if (N == 1 && static_cast<unsigned char>(Piece[0]) >= 0x80) {
      Piece = "\xEF\xBF\xBD";  // a byte that is no character
    }
    const double W = WidthOf(Piece);
    const bool Full = Glyphs >= MaxLineGlyphs || Line.size() + Piece.size() > MaxLineBytes;
    if ((LineWidth + W > Width || Full) && !Line.empty()) {
      if (Piece != " " && BreakAt != std::string::npos && BreakAt > 0) {
        std::string Rest = Line.substr(BreakAt);
        const double RestWidth = LineWidth - BreakWidth;
        Line.resize(BreakAt);
        Finish(std::move(Line), BreakWidth);
        Line = std::move(Rest), LineWidth = RestWidth, Glyphs -= BreakGlyphs;
      } else {
        Finish(std::move(Line), LineWidth);
        Line.clear(), LineWidth = 0, Glyphs = 0;
        if (Piece == " ") {
          BreakAt = std::string::npos;
          I += N;
          continue;
        }
      }
      BreakAt = std::string::npos;
      if (Lines.size() >= MaxLines) break;
    }
    Line += Piece;
    LineWidth += W;
    ++Glyphs;
    if (Piece == " ") BreakAt = Line.size(), BreakWidth = LineWidth, BreakGlyphs = Glyphs;
    I += N;
  }
  if (Lines.size() < MaxLines && (!Line.empty() || Lines.empty())) {
    Finish(std::move(Line), LineWidth);
  } else if (I < Text.size() && !Lines.empty()) {
    std::string& Last = Lines.back();
    const double Ellipsis = Measure("\xE2\x80\xA6");
    while (!Last.empty() && Measure(Last) + Ellipsis > Width) {
      size_t Cut = Last.size() - 1;
      while (Cut > 0 && (static_cast<unsigned char>(Last[Cut]) & 0xC0) == 0x80) --Cut;
      Last.resize(Cut);
    }
    Last += "\xE2\x80\xA6";
  }
  return Lines;
}

}  // namespace forms
