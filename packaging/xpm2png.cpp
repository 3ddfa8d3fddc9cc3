// xpm2png <picture.xpm> <size> <out.png>
//
// Turns the program's one icon picture into a square PNG of the given size for
// the desktop's icon theme, so that the menu shows the same picture as the
// window. It runs at build time and needs nothing beyond the standard library:
// the XPM reader takes the subset our picture uses (colours as #RRGGBB or
// #RRRRGGGGBBBB under the "c" key, and None), the scaler averages areas with
// premultiplied alpha so that edges against transparency keep their colour, and
// the PNG writer compresses with fixed-code deflate.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pixel (X, Y) starts at Rgba[(Y * Width + X) * 4], so Rgba holds Width * Height * 4 bytes;
// ReadXpm, Scale and EncodePng all index it this way.
struct TImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;  // straight (not premultiplied) alpha, row by row
};

// Throws, so a helper that calls it needs no error return; main catches the exception, prints the
// message and ends with 1.
[[noreturn]] void Fail(const std::string& Message) { throw std::runtime_error(Message); }

std::string Decimal(long long Value) {
  char Buffer[24];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, End);
}

// The whole text must be one number: leading blanks, a plus sign, trailing characters, an empty
// text and a value beyond int all end in Fail, with What naming the field.
int ParseInt(std::string_view Text, const char* What) {
  int Value = 0;
  auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Text.empty())
    Fail(std::string("bad ") + What + ": '" + std::string(Text) + "'");
  return Value;
}

// The quoted strings of the C source in order, comments skipped.
std::vector<std::string> StringLiterals(const std::string& Source) {
  std::vector<std::string> Result;
  size_t I = 0;
  while (I < Source.size()) {
    if (Source.compare(I, 2, "/*") == 0) {
      size_t End = Source.find("*/", I + 2);
      if (End == std::string::npos) Fail("unterminated comment");
      I = End + 2;
    } else if (Source.compare(I, 2, "//") == 0) {
      I = Source.find('\n', I);
      if (I == std::string::npos) break;
    } else if (Source[I] == '"') {
      std::string Text;
      for (++I;; ++I) {
        if (I >= Source.size() || Source[I] == '\n') Fail("unterminated string");
        if (Source[I] == '"') break;
        if (Source[I] == '\\') Fail("escape sequences are not supported");
        Text += Source[I];
      }
      ++I;
      Result.push_back(std::move(Text));
    } else {
      ++I;
    }
  }
  return Result;
}

// The words are views into Text and copy nothing, so the string behind Text must outlive them.
// Runs of blanks yield no empty words.
std::vector<std::string_view> Words(std::string_view Text) {
  std::vector<std::string_view> Result;
  size_t I = 0;
  while (I < Text.size()) {
    while (I < Text.size() && (Text[I] == ' ' || Text[I] == '\t')) ++I;
    size_t Start = I;
    while (I < Text.size() && Text[I] != ' ' && Text[I] != '\t') ++I;
    if (I > Start) Result.push_back(Text.substr(Start, I - Start));
  }
  return Result;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::array<uint8_t, 4> ParseColour(std::string_view Value) {
  if (Value == "None" || Value == "none") return {0, 0, 0, 0};
  // The length test comes first, so Value[0] exists. What passes has one to four hex digits per
  // channel.
  if (Value.size() < 2 || Value[0] != '#' || (Value.size() - 1) % 3 != 0 || Value.size() - 1 > 12)
    Fail("unsupported colour '" + std::string(Value) + "' (use #RRGGBB or None)");
  size_t Digits = (Value.size() - 1) / 3;
  std::array<uint8_t, 4> Result{0, 0, 0, 255};
  for (size_t Channel = 0; Channel < 3; ++Channel) {
    unsigned Component = 0;
    for (size_t K = 0; K < Digits; ++K) {
      int D = HexDigit(Value[1 + Channel * Digits + K]);
      if (D < 0) Fail("bad colour '" + std::string(Value) + "'");
      Component = Component * 16 + unsigned(D);
    }
    // Scales a channel of any width to 0..255 with rounding. With one digit, 8 gives (8 * 255 + 7)
    // / 15 = 136; with four, 8000 gives (32768 * 255 + 32767) / 65535 = 128.
    unsigned Max = (1u << (4 * Digits)) - 1;
    Result[Channel] = uint8_t((Component * 255 + Max / 2) / Max);
  }
  return Result;
}

// Takes the literals by position: the header, then one per colour, then one per pixel row.
// Anything that does not fit ends in Fail, so a returned image is complete.
TImage ReadXpm(const std::string& Source) {
  // Searched in the raw source, because the marker usually stands in a comment, which
  // StringLiterals drops.
  if (Source.find("XPM") == std::string::npos) Fail("not an XPM picture");
  std::vector<std::string> Lines = StringLiterals(Source);
  if (Lines.empty()) Fail("no header");
  std::vector<std::string_view> Header = Words(Lines[0]);
  if (Header.size() < 4) Fail("bad header '" + Lines[0] + "'");
  TImage Image;
  Image.Width = ParseInt(Header[0], "width");
  Image.Height = ParseInt(Header[1], "height");
  int ColourCount = ParseInt(Header[2], "colour count");
  int CharsPerPixel = ParseInt(Header[3], "characters per pixel");
  // The upper limit keeps Rgba within 4096 * 4096 * 4 bytes, 64 MiB.
  if (Image.Width <= 0 || Image.Height <= 0 || Image.Width > 4096 || Image.Height > 4096)
    Fail("bad size");
  if (ColourCount <= 0 || CharsPerPixel <= 0 || CharsPerPixel > 4) Fail("bad colour table header");
  // The count must match exactly; the indexing of Lines by colour and by row below relies on it.
  if (Lines.size() != size_t(1 + ColourCount + Image.Height))
    Fail("expected " + Decimal(ColourCount) + " colours and " + Decimal(Image.Height) +
         " rows, found " + Decimal(Lines.size() - 1) + " lines");

  // The transparent comparison lets find take a piece of a row as a string_view without building a
  // string for each pixel.
  std::map<std::string, std::array<uint8_t, 4>, std::less<>> Colours;
  for (int C = 0; C < ColourCount; ++C) {
    const std::string& Line = Lines[1 + C];
    if (Line.size() < size_t(CharsPerPixel)) Fail("bad colour line '" + Line + "'");
    // The key is cut by length, not split off as a word, because a blank may itself be a pixel
    // character.
    std::string Key = Line.substr(0, CharsPerPixel);
    std::vector<std::string_view> Rest = Words(std::string_view(Line).substr(CharsPerPixel));
    bool Found = false;
    // The rest of the line is read as pairs of key and value, so entries under keys other than "c"
    // are passed over. If "c" comes twice, the later one wins.
    for (size_t K = 0; K + 1 < Rest.size(); K += 2) {
      if (Rest[K] == "c") {
        Colours[Key] = ParseColour(Rest[K + 1]);
        Found = true;
      }
    }
    if (!Found) Fail("colour line without a 'c' colour: '" + Line + "'");
  }

  Image.Rgba.resize(size_t(Image.Width) * Image.Height * 4);
  for (int Y = 0; Y < Image.Height; ++Y) {
    std::string_view Row = Lines[1 + ColourCount + Y];
    // Lengths are in characters, not pixels: 32 pixels at 2 characters each need a row of 64. The
    // substr calls below depend on this.
    if (Row.size() != size_t(Image.Width) * CharsPerPixel)
      Fail("row " + Decimal(Y) + " has the wrong length");
    for (int X = 0; X < Image.Width; ++X) {
      auto It = Colours.find(Row.substr(size_t(X) * CharsPerPixel, CharsPerPixel));
      if (It == Colours.end()) Fail("row " + Decimal(Y) + " uses an undefined colour");
      std::copy(It->second.begin(), It->second.end(), &Image.Rgba[(size_t(Y) * Image.Width + X) * 4]);
    }
  }
  return Image;
}

// Weights[o] lists (source index, share) for output pixel o: the overlap of the
// source pixels with the output pixel's area, normalised to sum to 1.
std::vector<std::vector<std::pair<int, double>>> AreaWeights(int From, int To) {
  std::vector<std::vector<std::pair<int, double>>> Weights(To);
  // Scale is the width of one output pixel in source pixels. From 3 to 2 it is 1.5: output 0
  // covers 0..1.5 and takes 2/3 of source 0 and 1/3 of source 1. From 2 to 4 it is 0.5, and each
  // output pixel takes one source pixel whole.
  double Scale = double(From) / To;
  for (int O = 0; O < To; ++O) {
    double Lo = O * Scale, Hi = (O + 1) * Scale;
    // I < From matters when rounding puts the last Hi slightly past the source's edge.
    for (int I = int(std::floor(Lo)); I < From && I < Hi; ++I) {
      double Share = std::min(Hi, I + 1.0) - std::max(Lo, double(I));
      // Drops the slivers that rounding leaves where an output edge falls on a source pixel's
      // edge.
      if (Share > 1e-12) Weights[O].push_back({I, Share / Scale});
    }
  }
  return Weights;
}

// Width and height are fitted to Size separately, so a picture that is not square is stretched.
// The area average splits into a pass across and a pass down, which costs far less than summing a
// rectangle for each output pixel.
TImage Scale(const TImage& Source, int Size) {
  // Premultiplied, so that a transparent pixel's colour does not bleed in.
  std::vector<double> Pre(Source.Rgba.size());
  for (size_t P = 0; P < Source.Rgba.size(); P += 4) {
    double A = Source.Rgba[P + 3] / 255.0;
    for (int C = 0; C < 3; ++C) Pre[P + C] = Source.Rgba[P + C] * A;
    // Alpha is kept as 0..1 while the colours stay in 0..255; the division at the end relies on
    // this.
    Pre[P + 3] = A;
  }
  auto WX = AreaWeights(Source.Width, Size), WY = AreaWeights(Source.Height, Size);
  std::vector<double> Rows(size_t(Size) * Source.Height * 4, 0.0);  // scaled across first
  for (int Y = 0; Y < Source.Height; ++Y)
    for (int O = 0; O < Size; ++O)
      for (auto [I, W] : WX[O])
        for (int C = 0; C < 4; ++C)
          Rows[(size_t(Y) * Size + O) * 4 + C] += W * Pre[(size_t(Y) * Source.Width + I) * 4 + C];
  TImage Result;
  Result.Width = Result.Height = Size;
  Result.Rgba.resize(size_t(Size) * Size * 4);
  for (int O = 0; O < Size; ++O)
    for (int X = 0; X < Size; ++X) {
      double Sum[4] = {0, 0, 0, 0};
      for (auto [I, W] : WY[O])
        for (int C = 0; C < 4; ++C) Sum[C] += W * Rows[(size_t(I) * Size + X) * 4 + C];
      uint8_t* Out = &Result.Rgba[(size_t(O) * Size + X) * 4];
      long A = std::lround(std::clamp(Sum[3], 0.0, 1.0) * 255);
      Out[3] = uint8_t(A);
      // Dividing by the summed alpha undoes the premultiplication. Opaque red averaged half and
      // half with transparency sums to 127.5 and 0.5, giving red 255 with alpha 128. The test of A
      // also avoids dividing by zero.
      for (int C = 0; C < 3; ++C)
        Out[C] = A == 0 ? 0 : uint8_t(std::lround(std::clamp(Sum[C] / Sum[3], 0.0, 255.0)));
    }
  return Result;
}

// The CRC-32 that PNG uses, a byte at a time through a table built on the first call. Since the
// value is inverted on entry and exit, passing the CRC of earlier bytes as Crc continues it.
uint32_t Crc32(const uint8_t* Data, size_t Size, uint32_t Crc = 0) {
  static const auto Table = [] {
    std::array<uint32_t, 256> T{};
    for (uint32_t N = 0; N < 256; ++N) {
      uint32_t C = N;
      for (int K = 0; K < 8; ++K) C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
      T[N] = C;
    }
    return T;
  }();
  Crc = ~Crc;
  for (size_t I = 0; I < Size; ++I) Crc = Table[(Crc ^ Data[I]) & 0xFF] ^ (Crc >> 8);
  return ~Crc;
}

// Packs bits into bytes from the lowest bit up. Used is the next free bit of the last byte, and 0
// means that a new byte must be started. Bits(1, 1) and then Bits(1, 2) leave the byte 3.
class TBitWriter {
 public:
  std::vector<uint8_t> Bytes;
  void Bits(uint32_t Value, int Count) {  // least significant bit first
    for (int I = 0; I < Count; ++I) {
      if (Used == 0) Bytes.push_back(0);
      Bytes.back() |= uint8_t(((Value >> I) & 1) << Used);
      Used = (Used + 1) % 8;
    }
  }
  void Code(uint32_t Code, int Length) {  // Huffman codes go most significant bit first
    for (int I = Length - 1; I >= 0; --I) Bits((Code >> I) & 1, 1);
  }

 private:
  int Used = 0;
};

// Symbols 0..255 are literal bytes, 256 ends the block and those from 257 on are match lengths.
// The letter A, 65, goes out as 0x71 in 8 bits.
void FixedLiteral(TBitWriter& Out, int Symbol) {
  if (Symbol < 144) Out.Code(0x30 + Symbol, 8);
  else if (Symbol < 256) Out.Code(0x190 + Symbol - 144, 9);
  else if (Symbol < 280) Out.Code(Symbol - 256, 7);
  else Out.Code(0xC0 + Symbol - 280, 8);
}

// Needs Length in 3..258 and Distance in 1..32768; smaller values would run the searches off the
// front of the tables. Length 20 falls under base 19: symbol 269, then 1 in 2 extra bits. Distance
// 100 falls under base 97: code 13, then 3 in 5 extra bits.
void FixedMatch(TBitWriter& Out, int Length, int Distance) {
  static constexpr int LengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int LengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr int DistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                         33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                         1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr int DistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // Searching from the top gives length 258 its own entry without extra bits, instead of 227 plus
  // 31.
  int L = 28;
  while (LengthBase[L] > Length) --L;
  FixedLiteral(Out, 257 + L);
  Out.Bits(uint32_t(Length - LengthBase[L]), LengthExtra[L]);
  int D = 29;
  while (DistanceBase[D] > Distance) --D;
  Out.Code(uint32_t(D), 5);
  Out.Bits(uint32_t(Distance - DistanceBase[D]), DistanceExtra[D]);
}

// zlib stream: one fixed-code deflate block, greedy matches from a hash chain.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& Data) {
  constexpr int Window = 32768, MinMatch = 3, MaxMatch = 258, MaxChain = 128;
  constexpr size_t HashSize = 1 << 15;
  TBitWriter Out;
  Out.Bytes = {0x78, 0x01};
  Out.Bits(1, 1);  // final block
  Out.Bits(1, 2);  // fixed codes
  // Head holds the latest position for each hash and Prev the one before it with the same hash; -1
  // ends a chain.
  std::vector<int64_t> Head(HashSize, -1), Prev(Data.size(), -1);
  auto Hash = [&](size_t P) {
    // Reads three bytes, so both callers first check that P + MinMatch stays within Data.
    return ((size_t(Data[P]) << 10) ^ (size_t(Data[P + 1]) << 5) ^ Data[P + 2]) & (HashSize - 1);
  };
  auto Insert = [&](size_t P) {
    if (P + MinMatch > Data.size()) return;
    size_t H = Hash(P);
    Prev[P] = Head[H];
    Head[H] = int64_t(P);
  };
  size_t P = 0;
  while (P < Data.size()) {
    int BestLength = 0, BestDistance = 0;
    if (P + MinMatch <= Data.size()) {
      int Chain = MaxChain;
      // The chain runs from the nearest position to older ones, so the first one beyond the window
      // ends the search. MaxChain bounds the time spent on repetitive data.
      for (int64_t Q = Head[Hash(P)]; Q >= 0 && P - size_t(Q) <= Window && Chain-- > 0; Q = Prev[Q]) {
        int Length = 0;
        // Different bytes can share a hash, so the bytes themselves are compared. The match may
        // run past P into its own output: a long run of zeros becomes distance 1 with length 258.
        while (Length < MaxMatch && P + Length < Data.size() && Data[Q + Length] == Data[P + Length])
          ++Length;
        // Strictly greater, so among equal lengths the nearest is kept, whose distance never needs
        // more extra bits.
        if (Length > BestLength) {
          BestLength = Length;
          BestDistance = int(P - size_t(Q));
          if (Length == MaxMatch) break;
        }
      }
    }
    if (BestLength >= MinMatch) {
      FixedMatch(Out, BestLength, BestDistance);
      // Positions inside the match are entered too, so that later matches can start there.
      for (int K = 0; K < BestLength; ++K) Insert(P + K);
      P += BestLength;
    } else {
      FixedLiteral(Out, Data[P]);
      Insert(P);
      ++P;
    }
  }
  FixedLiteral(Out, 256);
  // Adler-32 of the uncompressed bytes, which ends a zlib stream. Both sums stay below 65521 and
  // so fit 16 bits each.
  uint32_t A = 1, B = 0;
  for (uint8_t Byte : Data) {
    A = (A + Byte) % 65521;
    B = (B + A) % 65521;
  }
  uint32_t Adler = (B << 16) | A;
  // Appended past the bit writer, highest byte first. The unused bits of the last deflate byte are
  // already zero, so this starts on a whole byte; no Bits call may follow.
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.Bytes.push_back(uint8_t(Adler >> Shift));
  return Out.Bytes;
}

// The length counts Data alone, while the CRC covers the four type characters as well, hence the
// joined copy in Typed.
void Chunk(std::string& Png, const char* Type, const std::vector<uint8_t>& Data) {
  auto Be32 = [&](uint32_t V) {
    for (int Shift = 24; Shift >= 0; Shift -= 8) Png += char(uint8_t(V >> Shift));
  };
  Be32(uint32_t(Data.size()));
  std::vector<uint8_t> Typed(Type, Type + 4);
  Typed.insert(Typed.end(), Data.begin(), Data.end());
  Png.append(reinterpret_cast<const char*>(Typed.data()), Typed.size());
  Be32(Crc32(Typed.data(), Typed.size()));
}

std::string EncodePng(const TImage& Image) {
  std::string Png = "\x89PNG\r\n\x1a\n";
  std::vector<uint8_t> Header;
  for (uint32_t V : {uint32_t(Image.Width), uint32_t(Image.Height)})
    for (int Shift = 24; Shift >= 0; Shift -= 8) Header.push_back(uint8_t(V >> Shift));
  Header.insert(Header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  Chunk(Png, "IHDR", Header);
  // Each row is its filter byte and then its pixels: a 48 by 48 picture gives 48 * (1 + 192) =
  // 9264 bytes. The filter byte must be there even when nothing is filtered.
  std::vector<uint8_t> Raw;
  size_t Stride = size_t(Image.Width) * 4;
  for (int Y = 0; Y < Image.Height; ++Y) {
    Raw.push_back(0);  // filter: none
    Raw.insert(Raw.end(), Image.Rgba.begin() + Y * Stride, Image.Rgba.begin() + (Y + 1) * Stride);
  }
  Chunk(Png, "IDAT", Zlib(Raw));
  Chunk(Png, "IEND", {});
  return Png;
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 for a failure while converting and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: xpm2png <picture.xpm> <size> <out.png>\n", stderr);
    return 2;
  }
  try {
    std::ifstream In(argv[1], std::ios::binary);
    if (!In) Fail(std::string("cannot read ") + argv[1]);
    std::string Source((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    int Size = ParseInt(argv[2], "size");
    if (Size < 1 || Size > 4096) Fail("size must be from 1 to 4096");
    // The whole PNG is built in memory before any output is opened, so a bad picture or size
    // leaves the disk untouched.
    std::string Png = EncodePng(Scale(ReadXpm(Source), Size));
    // Written beside the target and renamed, so that a failed run leaves no half file.
    std::string Temporary = std::string(argv[3]) + ".part";
    {
      // The inner scope closes the stream before the rename.
      std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
      Out.write(Png.data(), std::streamsize(Png.size()));
      // Flushing brings out a write error, such as a full disk, while it can still stop the
      // rename.
      if (!Out.flush()) Fail(std::string("cannot write ") + Temporary);
    }
    std::filesystem::rename(Temporary, argv[3]);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "xpm2png: %s: %s\n", argv[1], E.what());
    return 1;
  }
  return 0;
}
