// The list box: a one-line edit box of the program's own window class over a
// list's view and the user's edits (TListEditText). It draws only what is on
// screen, and each key, click, copy and read of its text costs what it
// touches, never the list's length: the system's EDIT takes a list whole and
// lays it out in time that grows with its square under wine. What it does is
// what the EDIT does: caret, selection, keys, mouse, the system's edit menu,
// the shared undo history, a paste's first line, the clipboard (rendered only
// when asked for), its text by WM_GETTEXT and its selection in UTF-16 units.
#include <algorithm>
#include <new>
#include <string>

#include "platform/forms/list/TextWords.h"
#include "platform/forms/list/VisibleText.h"
#include "platform/forms/win32/Win32.h"

namespace forms {

extern bool Busy;

namespace {

constexpr const wchar_t* ClassName = L"TListEdit";
// The text starts this far in from the client area's left edge, as the EDIT's.
constexpr int Margin = 1;
// Bytes of text converted to UTF-16 at a time.
constexpr uint64_t Stretch = uint64_t{1} << 16;

struct TBox {
  HWND Window;
  TEdit* Edit;
  TListEditText Text;
  uint64_t Scroll = 0;  // the first byte shown
  HFONT Font = nullptr;
  HDC Measurer = nullptr;  // a memory DC with the font, for widths
  int LineHeight = 13;
  // The font's ASCII widths, which are all a list holds: its text measured
  // without a call to the system per piece (GDI's extents are the sums of
  // the characters' advances, with no kerning).
  int AsciiWidths[128] = {};
  uint64_t DragFrom = 0;
  bool Dragging = false;
  wchar_t HighHalf = 0;  // the first half of a pair typed, until its second
  std::shared_ptr<const TCopiedText> Copied;

  explicit TBox(HWND W, TEdit* E) : Window(W), Edit(E) {}
  ~TBox() {
    if (Measurer != nullptr) DeleteDC(Measurer);
  }

  const TPieceTable& Table() const noexcept { return Text.Table(); }
  uint64_t Length() const noexcept { return Table().Length(); }
  uint64_t From() const noexcept { return std::min(Text.Caret(), Text.Anchor()); }
  uint64_t To() const noexcept { return std::max(Text.Caret(), Text.Anchor()); }
  bool Selected() const noexcept { return Text.Caret() != Text.Anchor(); }
  bool ReadOnly() const noexcept { return !IsWindowEnabled(Window); }

  double Measure(std::string_view Utf8) const {
    if (Utf8.empty()) return 0;
    long Sum = 0;
    size_t I = 0;
    while (I < Utf8.size() && static_cast<unsigned char>(Utf8[I]) < 0x80)
      Sum += AsciiWidths[static_cast<unsigned char>(Utf8[I++])];
    if (I == Utf8.size()) return Sum;
    wchar_t Small[1024];
    SIZE Size{0, 0};
    if (Utf8.size() <= std::size(Small)) {
      const int N = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Small,
                                        static_cast<int>(std::size(Small)));
      GetTextExtentPoint32W(Measurer, Small, N, &Size);
    } else {
      const std::wstring Units = Wide(Utf8);
      GetTextExtentPoint32W(Measurer, Units.data(), static_cast<int>(Units.size()), &Size);
    }
    return Size.cx;
  }
  TMeasureText Measuring() const {
    return [this](std::string_view S) { return Measure(S); };
  }

  RECT Client() const {
    RECT R{};
    GetClientRect(Window, &R);
    return R;
  }
  int TextWidth() const { return std::max(0, static_cast<int>(Client().right) - 2 * Margin); }
  int TextTop() const { return std::max(0, (static_cast<int>(Client().bottom) - LineHeight) / 2); }

  uint64_t CharBefore(uint64_t Byte) const {
    const uint64_t Char = Table().CharOf(Byte);
    return Char == 0 ? 0 : Table().ByteOf(Char - 1);
  }
  uint64_t CharAfter(uint64_t Byte) const {
    return Byte >= Length() ? Length() : Table().ByteOf(Table().CharOf(Byte) + 1);
  }
  // The caret's x in the client area; the caret is on screen (see ShowCaret).
  int XOf(uint64_t Byte) const {
    Byte = std::max(Byte, Scroll);
    return Margin + static_cast<int>(Measure(Table().Text(Scroll, Byte)));
  }
  uint64_t ByteAt(int X) const { return ByteAtX(Table(), Scroll, X - Margin, Measuring()); }

  void SetFont(HFONT F) {
    Font = F != nullptr ? F : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (Measurer == nullptr) Measurer = CreateCompatibleDC(nullptr);
    SelectObject(Measurer, Font);
    TEXTMETRICW Metrics{};
    GetTextMetricsW(Measurer, &Metrics);
    LineHeight = static_cast<int>(Metrics.tmHeight);
    if (!GetCharWidth32W(Measurer, 0, 127, AsciiWidths))
      for (int C = 0; C < 128; ++C) {
        const wchar_t Unit = static_cast<wchar_t>(C);
        SIZE Size{0, 0};
        GetTextExtentPoint32W(Measurer, &Unit, 1, &Size);
        AsciiWidths[C] = static_cast<int>(Size.cx);
      }
    if (GetFocus() == Window) {
      DestroyCaret();
      CreateCaret(Window, nullptr, 1, LineHeight);
      ::ShowCaret(Window);
    }
    ShowCaret();
  }

  // The first shown byte moved so that the caret is on screen, and the
  // system's caret put there.
  void ShowCaret() {
    Reveal(Text.Caret());
    if (GetFocus() == Window) SetCaretPos(XOf(Text.Caret()), TextTop());
  }
  // The first shown byte moved so that Byte is on screen: at the left edge
  // when it was before it, else at the right edge.
  void Reveal(uint64_t Byte) {
    const double Width = TextWidth();
    if (Byte < Scroll) {
      Scroll = Byte;
    } else {
      // Every character is a pixel wide or more: a byte further than the
      // box's width in bytes from the first shown one is off screen, and
      // nothing past it needs measuring.
      const auto Reach = static_cast<uint64_t>(Width) + 8;
      if (Byte - Scroll > Reach || Measure(Table().Text(Scroll, Byte)) > Width) {
        // Byte at the right edge: the characters before it that fit.
        const uint64_t Start = Byte > Reach ? Table().ByteOf(Table().CharOf(Byte - Reach)) : 0;
        const std::string Before = Table().Text(Start, Byte);
        double Shown = Measure(Before);
        size_t At = 0;
        while (Shown > Width && At < Before.size()) {
          size_t Next = At + 1;
          while (Next < Before.size() && (static_cast<unsigned char>(Before[Next]) & 0xC0) == 0x80) ++Next;
          Shown -= Measure(std::string_view(Before).substr(At, Next - At));
          At = Next;
        }
        Scroll = Start + At;
      }
    }
  }

  void Changed(bool Text) {
    ShowCaret();
    InvalidateRect(Window, nullptr, FALSE);
    // A screen reader hears of the change as of an EDIT's.
    if (Text) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, Window, OBJID_CLIENT, CHILDID_SELF);
    if (GetFocus() == Window) NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, Window, OBJID_CARET, CHILDID_SELF);
    ListAutomationChanged(Window, Text);
  }

  void Select(uint64_t Anchor, uint64_t Caret) {
    Text.Select(Anchor, Caret);
    Text.History().Seal();  // a typed run ends where the caret moves
    Changed(false);
  }

  // An edit of the history's or the user's; "Out of memory." with the box as
  // it was when it cannot be had.
  template <class TRun>
  void Step(const TRun& Run) {
    try {
      if (!Run()) return;
    } catch (const std::bad_alloc&) {
      return ReportOutOfMemory(Edit);
    } catch (const EOutOfMemory&) {
      return ReportOutOfMemory(Edit);
    }
    Changed(true);
  }
  void Replace(uint64_t A, uint64_t B, std::string_view With, TEditKind Kind) {
    if (ReadOnly()) return;
    if (B < A) std::swap(A, B);
    Step([&] {
      Text.Edit(A, B - A, With, Kind);
      return true;
    });
  }
  void ReplaceSelection(std::string_view With, TEditKind Kind) { Replace(Text.Anchor(), Text.Caret(), With, Kind); }
  void Undo(bool Back) {
    if (ReadOnly()) return;
    Step([&] { return Back ? Text.History().Undo(Text) : Text.History().Redo(Text); });
  }

  // The selection on the clipboard: the parts of it that are the list's as
  // the view's bytes, what the user typed or pasted as its own text (the
  // table changes with the next edit); made into the system's text only when
  // asked for.
  bool Copy() {
    if (!Selected()) return true;
    try {
      auto Copy = std::make_shared<TCopiedText>();
      Copy->View = Table().View();
      for (const TPieceTable::TSpan& S : Table().Spans(From(), To())) {
        TCopiedText::TPart Part;
        if (S.InView) Part.From = S.ViewFrom, Part.Bytes = S.Bytes;
        else Part.Text = Table().Text(S.Position, S.Position + S.Bytes);
        Copy->Parts.push_back(std::move(Part));
      }
      OfferClipboard(Window, std::move(Copy), Copied);
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const EOutOfMemory&) {
    }
    ReportOutOfMemory(Edit);
    return false;
  }
  void Cut() {
    if (ReadOnly() || !Selected()) return;
    if (Copy()) ReplaceSelection({}, TEditKind::Other);
    Text.History().Seal();
  }
  void Clear() {
    if (Selected()) ReplaceSelection({}, TEditKind::Other);
    Text.History().Seal();
  }
  void Paste() {
    if (ReadOnly()) return;
    std::string Line;
    try {
      const std::u16string Units = ClipboardFirstLine(Window);
      Line = Narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(Units.data()), Units.size()));
    } catch (const std::bad_alloc&) {
      return ReportOutOfMemory(Edit);
    }
    if (!Line.empty() || Selected()) ReplaceSelection(Line, TEditKind::Other);
    Text.History().Seal();
  }

  void Typed(wchar_t Unit) {
    // A pair's halves come as two characters: the first waits for the second.
    wchar_t Units[2] = {Unit, 0};
    int N = 1;
    if (Unit >= 0xD800 && Unit < 0xDC00) {
      HighHalf = Unit;
      return;
    }
    if (Unit >= 0xDC00 && Unit < 0xE000) {
      if (HighHalf == 0) Units[0] = 0xFFFD;
      else Units[0] = HighHalf, Units[1] = Unit, N = 2;
    }
    HighHalf = 0;
    ReplaceSelection(Narrow(std::wstring_view(Units, static_cast<size_t>(N))), TEditKind::Typing);
  }

  void Char(WPARAM Unit) {
    const bool Shift = GetKeyState(VK_SHIFT) < 0;
    if (HighHalf != 0 && !(Unit >= 0xDC00 && Unit < 0xE000)) {
      HighHalf = 0;  // a first half alone goes as the replacement character
      ReplaceSelection("\xEF\xBF\xBD", TEditKind::Typing);
    }
    switch (Unit) {
      case 0x01: Select(0, Length()); return;  // Ctrl+A
      case 0x03: Copy(); return;               // Ctrl+C
      case 0x16: Paste(); return;              // Ctrl+V
      case 0x18: Cut(); return;                // Ctrl+X
      case 0x1A: Undo(!Shift); return;         // Ctrl+Z, Ctrl+Shift+Z
      case 0x19: Undo(false); return;          // Ctrl+Y
      case 0x08:                               // Backspace
        if (Selected()) Clear();
        else if (Text.Caret() > 0) Replace(CharBefore(Text.Caret()), Text.Caret(), {}, TEditKind::BackDelete);
        return;
      case 0x7F:  // Ctrl+Backspace: the word before the caret
        Replace(Selected() ? From() : WordStart(Table(), Text.Caret()), Selected() ? To() : Text.Caret(), {},
                TEditKind::Other);
        Text.History().Seal();
        return;
      default:
        if (Unit < 0x20) return;  // no other control character goes into a line
        Typed(static_cast<wchar_t>(Unit));
    }
  }

  bool Key(WPARAM Key) {
    const bool Shift = GetKeyState(VK_SHIFT) < 0, Control = GetKeyState(VK_CONTROL) < 0;
    const uint64_t Caret = Text.Caret(), Anchor = Text.Anchor();
    // With Shift the selection grows from its anchor, else it goes.
    auto Move = [&](uint64_t Where) { Select(Shift ? Anchor : Where, Where); };
    switch (Key) {
      case VK_LEFT:
      case VK_UP:
        if (Control) Move(WordStart(Table(), Caret));
        else Move(!Shift && Selected() ? From() : CharBefore(Caret));
        return true;
      case VK_RIGHT:
      case VK_DOWN:
        if (Control) Move(NextWordStart(Table(), Caret));
        else Move(!Shift && Selected() ? To() : CharAfter(Caret));
        return true;
      case VK_HOME: Move(0); return true;
      case VK_END: Move(Length()); return true;
      case VK_DELETE:
        // As the EDIT: Shift cuts a selection, or takes the character before
        // the caret; Control takes the rest of the line.
        if (Selected()) {
          if (Shift) Cut();
          else Clear();
        } else if (Shift) {
          Replace(CharBefore(Caret), Caret, {}, TEditKind::BackDelete);
        } else if (Control) {
          Replace(Caret, Length(), {}, TEditKind::Other);
          Text.History().Seal();
        } else if (Caret < Length()) {
          Replace(Caret, CharAfter(Caret), {}, TEditKind::ForwardDelete);
        }
        return true;
      case VK_INSERT:
        if (Control && !Shift) Copy();
        else if (Shift && !Control) Paste();
        return true;
    }
    return false;
  }

  void Paint() {
    PAINTSTRUCT Paint;
    HDC Screen = BeginPaint(Window, &Paint);
    const RECT Area = Client();
    // Drawn off screen and shown at once: no flicker at each key.
    HDC Dc = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, std::max(1L, Area.right), std::max(1L, Area.bottom));
    HGDIOBJ OldBitmap = SelectObject(Dc, Bitmap);
    // The colours the parent gives an edit box, as it gives them to the EDIT.
    auto Back = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(Window), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(Dc), reinterpret_cast<LPARAM>(Window)));
    if (Back == nullptr) {
      Back = GetSysColorBrush(COLOR_WINDOW);
      SetTextColor(Dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    if (!IsWindowEnabled(Window)) SetTextColor(Dc, GetSysColor(COLOR_GRAYTEXT));
    FillRect(Dc, &Area, Back);
    HGDIOBJ OldFont = SelectObject(Dc, Font);
    SetBkMode(Dc, TRANSPARENT);
    const TVisibleText Shown = VisibleText(Table(), Scroll, TextWidth(), Measuring());
    const std::wstring Line = Wide(Shown.Text);
    const int Top = TextTop();
    ExtTextOutW(Dc, Margin, Top, ETO_CLIPPED, &Area, Line.data(), static_cast<UINT>(Line.size()), nullptr);
    // The selection, while the box has the focus (the EDIT hides it without).
    const uint64_t End = Scroll + Shown.Text.size();
    if (GetFocus() == Window && Selected() && To() > Scroll && From() <= End) {
      const auto X = [&](uint64_t Byte) {
        const uint64_t In = std::clamp(Byte, Scroll, End) - Scroll;
        return Margin + static_cast<int>(Measure(std::string_view(Shown.Text).substr(0, static_cast<size_t>(In))));
      };
      RECT Marked{X(From()), Top, X(To()), Top + LineHeight};
      IntersectRect(&Marked, &Marked, &Area);
      FillRect(Dc, &Marked, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(Dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      ExtTextOutW(Dc, Margin, Top, ETO_CLIPPED, &Marked, Line.data(), static_cast<UINT>(Line.size()), nullptr);
    }
    BitBlt(Screen, 0, 0, Area.right, Area.bottom, Dc, 0, 0, SRCCOPY);
    SelectObject(Dc, OldFont);
    SelectObject(Dc, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
    EndPaint(Window, &Paint);
  }

  // Up to Room units of the text from unit From on into Out, with a null
  // after: a reader gets what it asked for, at the cost of what it asked for.
  size_t CopyUnits(uint64_t FromUnit, wchar_t* Out, size_t Room) const {
    const uint64_t Units = Table().Units();
    FromUnit = std::min(FromUnit, Units);
    // A pair that does not fit whole is left out.
    const uint64_t From = Table().ByteOfUnit(FromUnit);
    const uint64_t Bytes = Table().ByteOfUnit(FromUnit + std::min<uint64_t>(Room, Units - FromUnit));
    size_t Written = 0;
    for (uint64_t At = From; At < Bytes;) {
      const std::string Piece = TextFrom(Table(), At, std::min(Stretch, Bytes - At));
      if (Piece.empty()) break;
      // A piece makes no more units than bytes; the room past it is not the call's.
      const auto Space = static_cast<int>(std::min<size_t>(Room - Written, Piece.size()));
      Written += static_cast<size_t>(
          std::max(0, MultiByteToWideChar(CP_UTF8, 0, Piece.data(), static_cast<int>(Piece.size()), Out + Written, Space)));
      At += Piece.size();
    }
    Out[Written] = L'\0';
    return Written;
  }

  void MouseDown(LPARAM L, bool Double) {
    if (GetFocus() != Window) SetFocus(Window);
    const uint64_t At = ByteAt(static_cast<short>(LOWORD(L)));
    if (Double) {
      const auto Word = WordAt(Table(), At);
      Select(Word.first, Word.second);
    } else if (GetKeyState(VK_SHIFT) < 0) {
      Select(Text.Anchor(), At);
    } else {
      Select(At, At);
    }
    DragFrom = Text.Anchor();
    Dragging = true;
    SetCapture(Window);
  }
  void MouseMove(LPARAM L) {
    if (!Dragging) return;
    const int X = static_cast<short>(LOWORD(L));
    uint64_t At = ByteAt(X);
    // Past an edge the view follows the pointer a character at a time.
    if (X < Margin && Scroll > 0) At = CharBefore(Scroll);
    else if (X >= Margin + TextWidth()) At = CharAfter(ByteAt(Margin + TextWidth()));
    Select(DragFrom, At);
  }

  void Menu(LPARAM At) {
    TEditMenuState Can;
    Can.ReadOnly = ReadOnly();
    Can.Undo = Text.History().CanUndo();
    Can.Selected = Selected();
    Can.SelectAll = Length() > 0 && !(From() == 0 && To() == Length());
    const UINT Command = TrackEditMenu(Window, At, Can);
    Text.History().Seal();
    if (Command == EM_SETSEL) Select(0, Length());
    else if (Command != 0) SendMessageW(Window, Command, 0, 0);
  }

  // EM_SETSEL in UTF-16 units: -1 as the start keeps the caret and drops the
  // selection, -1 (or past the end) as the end is the end.
  void SetSelection(WPARAM W, LPARAM L) {
    const auto Start = static_cast<long long>(static_cast<int>(W)), End = static_cast<long long>(static_cast<int>(L));
    if (Start < 0) return Select(Text.Caret(), Text.Caret());
    const uint64_t Units = Table().Units();
    const auto Byte = [&](long long U) {
      return Table().ByteOfUnit(U < 0 ? Units : std::min<uint64_t>(static_cast<uint64_t>(U), Units));
    };
    Select(Byte(Start), Byte(End));
  }

  LRESULT Handle(UINT Message, WPARAM W, LPARAM L) {
    if (ClipboardMessage(Window, Message, W, Copied)) return 0;
    switch (Message) {
      case WM_PAINT: Paint(); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(W));
        if (LOWORD(L) != 0) InvalidateRect(Window, nullptr, FALSE);
        return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(Font);
      case WM_SIZE:
        ShowCaret();
        InvalidateRect(Window, nullptr, FALSE);
        return 0;
      case WM_ENABLE: InvalidateRect(Window, nullptr, FALSE); return 0;
      case WM_SETFOCUS:
        CreateCaret(Window, nullptr, 1, LineHeight);
        ShowCaret();
        ::ShowCaret(Window);
        InvalidateRect(Window, nullptr, FALSE);
        return 0;
      case WM_KILLFOCUS:
        DestroyCaret();
        HighHalf = 0;
        InvalidateRect(Window, nullptr, FALSE);
        return 0;
      case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      case WM_CHAR: Char(W); return 0;
      case WM_KEYDOWN:
        if (Key(W)) return 0;
        break;
      case WM_LBUTTONDOWN: MouseDown(L, false); return 0;
      case WM_LBUTTONDBLCLK: MouseDown(L, true); return 0;
      case WM_MOUSEMOVE: MouseMove(L); return 0;
      case WM_LBUTTONUP:
        if (Dragging) ReleaseCapture();
        Dragging = false;
        return 0;
      case WM_CAPTURECHANGED: Dragging = false; return 0;
      case WM_RBUTTONDOWN:
        if (GetFocus() != Window) SetFocus(Window);
        Text.History().Seal();
        return 0;
      case WM_RBUTTONUP: {
        POINT P{static_cast<short>(LOWORD(L)), static_cast<short>(HIWORD(L))};
        ClientToScreen(Window, &P);
        SendMessageW(Window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Window), MAKELPARAM(P.x, P.y));
        return 0;
      }
      case WM_CONTEXTMENU: Menu(L); return 0;
      case WM_SETCURSOR:
        if (LOWORD(L) == HTCLIENT) {
          SetCursor(LoadCursorW(nullptr, Busy ? IDC_WAIT : IDC_IBEAM));
          return TRUE;
        }
        break;
      case WM_COPY: Copy(); return 0;
      case WM_CUT: Cut(); return 0;
      case WM_PASTE: Paste(); return 0;
      case WM_CLEAR: Clear(); return 0;
      case WM_UNDO:
      case EM_UNDO: Undo(true); return TRUE;
      case EM_CANUNDO: return Text.History().CanUndo() ? TRUE : FALSE;
      case EM_GETSEL: {
        const auto A = static_cast<DWORD>(std::min<uint64_t>(Table().UnitOf(From()), 0xFFFFFFFFu));
        const auto B = static_cast<DWORD>(std::min<uint64_t>(Table().UnitOf(To()), 0xFFFFFFFFu));
        if (W != 0) *reinterpret_cast<DWORD*>(W) = A;
        if (L != 0) *reinterpret_cast<DWORD*>(L) = B;
        return A > 0xFFFF || B > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(A, B));
      }
      case EM_SETSEL: SetSelection(W, L); return 0;
      case EM_REPLACESEL: {
        std::string With;
        try {
          With = L != 0 ? Narrow(reinterpret_cast<const wchar_t*>(L)) : std::string();
        } catch (const std::bad_alloc&) {
          ReportOutOfMemory(Edit);
          return 0;
        }
        ReplaceSelection(With, TEditKind::Other);
        Text.History().Seal();
        return 0;
      }
      case EM_SCROLLCARET: ShowCaret(); InvalidateRect(Window, nullptr, FALSE); return 0;
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::min<uint64_t>(Table().Units(), 0x7FFFFFFF));
      case WM_GETTEXT:
        if (W == 0 || L == 0) return 0;
        return static_cast<LRESULT>(CopyUnits(0, reinterpret_cast<wchar_t*>(L), static_cast<size_t>(W) - 1));
      case WM_SETTEXT: {
        try {
          Text.SetText(L != 0 ? Narrow(reinterpret_cast<const wchar_t*>(L)) : std::string());
        } catch (const std::bad_alloc&) {
          return FALSE;
        }
        Text.Select(0, 0);
        Scroll = 0;
        Changed(true);
        return TRUE;
      }
      case WM_GETOBJECT:
        // UI Automation's clients ask for the text pattern, MSAA's for the object.
        if (const LRESULT Provider = ListAutomationObject(Window, W, L)) return Provider;
        if (const LRESULT Object = AccessibleObject(Window, W, L)) return Object;
        break;
    }
    return DefWindowProcW(Window, Message, W, L);
  }
};

TBox* BoxOf(HWND Window) noexcept {
  wchar_t Class[16] = {};
  if (Window == nullptr || GetClassNameW(Window, Class, 16) == 0 || lstrcmpW(Class, ClassName) != 0) return nullptr;
  return reinterpret_cast<TBox*>(GetWindowLongPtrW(Window, 0));
}

LRESULT CALLBACK ListBoxProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  auto* Box = reinterpret_cast<TBox*>(GetWindowLongPtrW(Window, 0));
  // A screen reader's provider lets the box go with its window.
  if (Message == WM_DESTROY) ListAutomationGone(Window);
  if (Message == WM_NCDESTROY) {
    ListAutomationGone(Window);
    ForgetAccessibleName(Window);
    SetWindowLongPtrW(Window, 0, 0);
    delete Box;
    return DefWindowProcW(Window, Message, W, L);
  }
  if (Box == nullptr) return DefWindowProcW(Window, Message, W, L);
  LRESULT Result = 0;
  Guarded(Box->Edit, [&] { Result = Box->Handle(Message, W, L); });
  return Result;
}

const wchar_t* ListBoxClass() {
  static const bool Registered = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = ListBoxProc;
    Class.cbWndExtra = sizeof(TBox*);
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    Class.lpszClassName = ClassName;
    return RegisterClassExW(&Class) != 0;
  }();
  return Registered ? ClassName : nullptr;
}

}  // namespace

HWND MakeListBox(TEdit& Edit, HWND Parent, const RECT& Bounds) {
  const wchar_t* Class = ListBoxClass();
  if (Class == nullptr) throw EOutOfMemory();
  HWND Window = CreateWindowExW(WS_EX_CLIENTEDGE, Class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                                Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top,
                                Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (Window == nullptr) throw EOutOfMemory();
  TBox* Box = nullptr;
  try {
    Box = new TBox(Window, &Edit);
  } catch (const std::bad_alloc&) {
    DestroyWindow(Window);
    throw EOutOfMemory();
  }
  SetWindowLongPtrW(Window, 0, reinterpret_cast<LONG_PTR>(Box));
  Box->SetFont(nullptr);
  Attach(Window, &Edit);
  return Window;
}

const TListEditText* ListBoxText(HWND Window) noexcept {
  const TBox* Box = BoxOf(Window);
  return Box != nullptr ? &Box->Text : nullptr;
}

void SetListBoxView(HWND Window, std::shared_ptr<const TListText> View) {
  TBox* Box = BoxOf(Window);
  if (Box == nullptr) return;
  try {
    Box->Text.SetView(std::move(View));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  Box->Text.Select(0, 0);
  Box->Scroll = 0;
  Box->Changed(true);
}

void SetListBoxText(HWND Window, std::string_view Text) {
  TBox* Box = BoxOf(Window);
  if (Box == nullptr) return;
  try {
    Box->Text.SetText(Text);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  Box->Text.Select(0, 0);
  Box->Scroll = 0;
  Box->Changed(true);
}

// What the text pattern asks of a box (ListAutomation.cpp).

bool ListBoxShown(HWND Window, TListBoxShown& Shown) {
  const TBox* Box = BoxOf(Window);
  if (Box == nullptr) return false;
  Shown.First = Box->Scroll;
  Shown.End = Box->Scroll + VisibleText(Box->Table(), Box->Scroll, Box->TextWidth(), Box->Measuring()).Text.size();
  Shown.Top = Box->TextTop();
  Shown.Height = Box->LineHeight;
  Shown.Right = Margin + Box->TextWidth();
  return true;
}

int ListBoxXOf(HWND Window, uint64_t Byte) {
  const TBox* Box = BoxOf(Window);
  return Box != nullptr ? Box->XOf(Byte) : 0;
}

uint64_t ListBoxByteAt(HWND Window, int X) {
  const TBox* Box = BoxOf(Window);
  return Box != nullptr ? Box->ByteAt(X) : 0;
}

void ListBoxSelect(HWND Window, uint64_t Anchor, uint64_t Caret) {
  if (TBox* Box = BoxOf(Window)) Box->Select(std::min(Anchor, Box->Length()), std::min(Caret, Box->Length()));
}

void ListBoxReveal(HWND Window, uint64_t Byte) {
  TBox* Box = BoxOf(Window);
  if (Box == nullptr) return;
  Box->Reveal(std::min(Byte, Box->Length()));
  // The caret stays where it is in the text: off the box while off screen.
  if (GetFocus() == Window) {
    TListBoxShown Shown;
    ListBoxShown(Window, Shown);
    const uint64_t Caret = Box->Text.Caret();
    SetCaretPos(Caret >= Shown.First && Caret <= Shown.End ? Box->XOf(Caret) : -2 * Box->LineHeight, Box->TextTop());
  }
  InvalidateRect(Window, nullptr, FALSE);
}

size_t ListBoxUnits(HWND Window, uint64_t FromUnit, wchar_t* Out, size_t Room) {
  const TBox* Box = BoxOf(Window);
  if (Box == nullptr) {
    Out[0] = L'\0';
    return 0;
  }
  return Box->CopyUnits(FromUnit, Out, Room);
}

}  // namespace forms
