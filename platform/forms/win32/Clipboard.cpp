// The clipboard as the boxes use it: a paste's first line, read no further than
// the clipboard's block, and a list box's copy offered without its text (the
// system's delayed rendering), made into text only when a program asks for it.
#include <algorithm>
#include <new>
#include <string>

#include "platform/forms/PasteText.h"
#include "platform/forms/Utf8.h"
#include "platform/forms/win32/Win32.h"

namespace forms {

// The clipboard's text up to its first line break, read no further than the
// block the clipboard holds (nor past a terminating null), by the shared paste
// rules. Empty when there is none.
std::u16string ClipboardFirstLine(HWND Window) {
  std::u16string Line;
  // Another program may hold the clipboard for a moment: a few short tries.
  bool Open = false;
  for (int Try = 0; Try < 10 && !(Open = OpenClipboard(Window) != 0); ++Try) Sleep(10);
  if (!Open) return {};
  if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* Units = static_cast<const char16_t*>(GlobalLock(Data))) {
      std::u16string_view Block(Units, GlobalSize(Data) / sizeof(char16_t));
      Block = Block.substr(0, Block.find(u'\0'));
      try {
        Line.assign(FirstLine(Block));
      } catch (...) {
        GlobalUnlock(Data);
        CloseClipboard();
        throw;
      }
      GlobalUnlock(Data);
    }
  }
  CloseClipboard();
  RepairUtf16(Line);
  return Line;
}

namespace {

constexpr uint64_t Stretch = uint64_t{1} << 16;  // bytes read and converted at a time

// The copy as the system's text: a block of UTF-16 units and a null, or null
// when its memory cannot be had.
HGLOBAL Render(const TCopiedText& Copied) noexcept {
  HGLOBAL Block = nullptr;
  wchar_t* Out = nullptr;
  try {
    // The list's view is ASCII: a byte is a unit.
    uint64_t Units = 0;
    for (const TCopiedText::TPart& P : Copied.Parts) Units += P.Text.empty() ? P.Bytes : Utf16Length(P.Text);
    if (Units >= (uint64_t{1} << 62)) return nullptr;
    Block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>((Units + 1) * sizeof(wchar_t)));
    if (Block == nullptr) return nullptr;
    Out = static_cast<wchar_t*>(GlobalLock(Block));
    if (Out == nullptr) {
      GlobalFree(Block);
      return nullptr;
    }
    uint64_t Written = 0;
    std::string Piece;
    for (const TCopiedText::TPart& P : Copied.Parts) {
      if (P.Text.empty()) {
        Piece.resize(static_cast<size_t>(std::min(Stretch, P.Bytes)));
        for (uint64_t At = 0; At < P.Bytes;) {
          const uint64_t N = std::min(Stretch, P.Bytes - At);
          Copied.View->Read(P.From + At, P.From + At + N, Piece.data());
          for (uint64_t I = 0; I < N; ++I) Out[Written + I] = static_cast<unsigned char>(Piece[static_cast<size_t>(I)]);
          Written += N;
          At += N;
        }
        continue;
      }
      const std::string_view Text = P.Text;
      for (size_t At = 0; At < Text.size();) {
        size_t End = std::min(Text.size(), At + static_cast<size_t>(Stretch));
        // Each piece ends on a character's boundary.
        while (End < Text.size() && End > At && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) --End;
        if (End == At) End = std::min(Text.size(), At + static_cast<size_t>(Stretch));
        const std::wstring Wide = System::WideFromUtf8(Text.substr(At, End - At));
        const size_t N = std::min<size_t>(Wide.size(), static_cast<size_t>(Units - Written));
        std::copy_n(Wide.data(), N, Out + Written);
        Written += N;
        At = End;
      }
    }
    Out[Written] = L'\0';
    GlobalUnlock(Block);
    return Block;
  } catch (...) {
    if (Block != nullptr) {
      if (Out != nullptr) GlobalUnlock(Block);
      GlobalFree(Block);
    }
    return nullptr;
  }
}

}  // namespace

bool OfferClipboard(HWND Owner, std::shared_ptr<const TCopiedText> Copied, std::shared_ptr<const TCopiedText>& Held) {
  bool Open = false;
  for (int Try = 0; Try < 10 && !(Open = OpenClipboard(Owner) != 0); ++Try) Sleep(10);
  if (!Open) return false;
  // Emptying it tells its owner, this box too, that its copy is gone.
  EmptyClipboard();
  Held = std::move(Copied);
  SetClipboardData(CF_UNICODETEXT, nullptr);
  const bool Offered = IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
  CloseClipboard();
  if (!Offered) Held.reset();
  return Offered;
}

bool ClipboardMessage(HWND Owner, UINT Message, WPARAM W, std::shared_ptr<const TCopiedText>& Held) noexcept {
  switch (Message) {
    case WM_RENDERFORMAT:
      // What cannot be had leaves the format empty; the asker gets no text.
      if (W == CF_UNICODETEXT && Held != nullptr)
        if (HGLOBAL Block = Render(*Held); Block != nullptr && SetClipboardData(CF_UNICODETEXT, Block) == nullptr)
          GlobalFree(Block);
      return true;
    case WM_RENDERALLFORMATS:
      // The box goes: its copy stays on the clipboard as text, if it can be had.
      if (Held != nullptr && OpenClipboard(Owner)) {
        if (GetClipboardOwner() == Owner)
          if (HGLOBAL Block = Render(*Held); Block != nullptr && SetClipboardData(CF_UNICODETEXT, Block) == nullptr)
            GlobalFree(Block);
        CloseClipboard();
      }
      return true;
    case WM_DESTROYCLIPBOARD:
      Held.reset();
      return true;
  }
  return false;
}

}  // namespace forms
