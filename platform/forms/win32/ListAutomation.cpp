// The list box's UI Automation provider: an edit box's element with its name,
// the value pattern (the text's start, bounded as MSAA's value) and the text
// pattern over the box's piece table in UTF-16 units, so that a screen reader
// reads and moves through the list as through an EDIT. Ranges keep unit
// offsets and are clamped to the text as it is at each call; every request
// costs what it touches or returns, never the list's length: a read of any
// range is bounded, a move by words is bounded per call.
#include <algorithm>
#include <climits>
#include <map>
#include <new>
#include <string>

#include "platform/forms/list/TextWords.h"
#include "platform/forms/win32/Automation.h"
#include "platform/forms/win32/ComObject.h"
#include "platform/forms/win32/Win32.h"

namespace forms::automation {

const IID IID_IValueProvider = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
const IID IID_ITextProvider = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
const IID IID_ITextRangeProvider = {0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};

const TCore& Core() {
  static const TCore Calls = [] {
    TCore C;
    HMODULE Dll = LoadLibraryW(L"uiautomationcore.dll");
    if (Dll == nullptr) return C;
    const auto Find = [Dll](auto& Call, const char* Name) {
      Call = reinterpret_cast<std::remove_reference_t<decltype(Call)>>(reinterpret_cast<void*>(GetProcAddress(Dll, Name)));
    };
    Find(C.ReturnRawElementProvider, "UiaReturnRawElementProvider");
    Find(C.HostProviderFromHwnd, "UiaHostProviderFromHwnd");
    Find(C.RaiseAutomationEvent, "UiaRaiseAutomationEvent");
    Find(C.ClientsAreListening, "UiaClientsAreListening");
    Find(C.DisconnectProvider, "UiaDisconnectProvider");
    Find(C.GetReservedNotSupportedValue, "UiaGetReservedNotSupportedValue");
    return C;
  }();
  return Calls;
}

}  // namespace forms::automation

namespace forms {

namespace {

using namespace automation;

// The most a read returns: a range of the largest list is billions of units.
constexpr uint64_t ReadUnits = uint64_t{1} << 20;
// The most words one move crosses; it says how far it went.
constexpr int WordSteps = 1 << 16;

// Our ranges know themselves by this, as no other object answers it.
const IID IID_TRange = {0x5c834184, 0xd972, 0x4044, {0x81, 0x70, 0xd2, 0x79, 0x3e, 0x48, 0x28, 0xa6}};

HRESULT Lend(IUnknown* Object, void** Out) {
  *Out = Object;
  Object->AddRef();
  return S_OK;
}

SAFEARRAY* Objects(IUnknown* const* Items, LONG Count) {
  SAFEARRAY* Array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(Count));
  for (LONG I = 0; Array != nullptr && I < Count; ++I)
    if (FAILED(SafeArrayPutElement(Array, &I, Items[I]))) {
      SafeArrayDestroy(Array);
      Array = nullptr;
    }
  return Array;
}

class TProvider;

// A run of the text, as unit offsets into it.
class TRange final : public TComObject<ITextRangeProvider> {
 public:
  TRange(TProvider* Owner, uint64_t Start, uint64_t End);
  ~TRange();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (Out == nullptr) return E_POINTER;
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_ITextRangeProvider) || IsEqualIID(Id, IID_TRange))
      return Lend(this, Out);
    *Out = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** Out) override;
  HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* Range, BOOL* Same) override;
  HRESULT STDMETHODCALLTYPE CompareEndpoints(TEndpoint Endpoint, ITextRangeProvider* Target, TEndpoint TargetEndpoint,
                                             int* Difference) override;
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TTextUnit Unit) override;
  HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, ITextRangeProvider** Out) override {
    if (Out != nullptr) *Out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindText(BSTR, BOOL, BOOL, ITextRangeProvider** Out) override {
    if (Out != nullptr) *Out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID Attribute, VARIANT* Value) override;
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** Rectangles) override;
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** Element) override;
  HRESULT STDMETHODCALLTYPE GetText(int MaxLength, BSTR* Text) override;
  HRESULT STDMETHODCALLTYPE Move(TTextUnit Unit, int Count, int* Moved) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TEndpoint Endpoint, TTextUnit Unit, int Count, int* Moved) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TEndpoint Endpoint, ITextRangeProvider* Target,
                                                TEndpoint TargetEndpoint) override;
  HRESULT STDMETHODCALLTYPE Select() override;
  // The box has one selection.
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return InvalidOperation; }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return InvalidOperation; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL AlignToTop) override;
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** Children) override {
    if (Children == nullptr) return E_POINTER;
    *Children = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
    return *Children != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // The box's window and text, and the range's ends as bytes of it (clamped
  // to the text as it is now, at characters' starts); null when the box is gone.
  HWND Live(const TPieceTable*& Table, uint64_t& From, uint64_t& To) const;
  void Keep(const TPieceTable& Table, uint64_t From, uint64_t To) {
    Start_ = Table.UnitOf(From), End_ = Table.UnitOf(To);
  }
  // Another range of the same box, or null.
  TRange* Same(ITextRangeProvider* Other) const;
  // This range and Other, of the same box, both as Live gives them.
  HRESULT LiveWith(ITextRangeProvider* Other, const TPieceTable*& Table, uint64_t& From, uint64_t& To,
                   uint64_t& OtherFrom, uint64_t& OtherTo) const;

  TProvider* Owner_;
  uint64_t Start_, End_;
};

// The box's element: its properties, its value and its text.
class TProvider final : public TComObject<IRawElementProviderSimple, IValueProvider, ITextProvider> {
 public:
  explicit TProvider(HWND Window) : Window_(Window) {}

  // The box's window while it is there, and called on its thread (the only
  // one that may touch its text); null otherwise.
  HWND Window() const noexcept {
    if (Window_ == nullptr || GetWindowThreadProcessId(Window_, nullptr) != GetCurrentThreadId() ||
        ListBoxText(Window_) == nullptr)
      return nullptr;
    return Window_;
  }
  const TPieceTable& Table() const { return ListBoxText(Window_)->Table(); }
  void Forget() noexcept { Window_ = nullptr; }
  IRawElementProviderSimple* Element() noexcept { return this; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override {
    if (Out == nullptr) return E_POINTER;
    if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IRawElementProviderSimple))
      return Lend(static_cast<IRawElementProviderSimple*>(this), Out);
    if (IsEqualIID(Id, IID_IValueProvider)) return Lend(static_cast<IValueProvider*>(this), Out);
    if (IsEqualIID(Id, IID_ITextProvider)) return Lend(static_cast<ITextProvider*>(this), Out);
    *Out = nullptr;
    return E_NOINTERFACE;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(enum ProviderOptions* Options) override {
    if (Options == nullptr) return E_POINTER;
    *Options = static_cast<enum ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID Pattern, IUnknown** Out) override {
    if (Out == nullptr) return E_POINTER;
    *Out = nullptr;
    if (Window() == nullptr) return ElementNotAvailable;
    if (Pattern == TextPatternId) return Lend(static_cast<ITextProvider*>(this), reinterpret_cast<void**>(Out));
    if (Pattern == ValuePatternId) return Lend(static_cast<IValueProvider*>(this), reinterpret_cast<void**>(Out));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID Property, VARIANT* Value) override {
    if (Value == nullptr) return E_POINTER;
    VariantInit(Value);
    const HWND W = Window();
    if (W == nullptr) return ElementNotAvailable;
    const auto Flag = [Value](bool On) {
      Value->vt = VT_BOOL;
      Value->boolVal = On ? VARIANT_TRUE : VARIANT_FALSE;
    };
    switch (Property) {
      case UIA_ControlTypePropertyId: Value->vt = VT_I4, Value->lVal = EditControlTypeId; break;
      case UIA_NamePropertyId: {
        const std::wstring Name = EditBoxName(W);
        Value->bstrVal = SysAllocStringLen(Name.data(), static_cast<UINT>(Name.size()));
        if (Value->bstrVal == nullptr) return E_OUTOFMEMORY;
        Value->vt = VT_BSTR;
        break;
      }
      case UIA_IsKeyboardFocusablePropertyId: Flag(IsWindowEnabled(W) != FALSE); break;
      case UIA_HasKeyboardFocusPropertyId: Flag(GetFocus() == W); break;
      case UIA_NativeWindowHandlePropertyId:
        Value->vt = VT_I4, Value->lVal = static_cast<LONG>(reinterpret_cast<LONG_PTR>(W));
        break;
      case UIA_IsTextPatternAvailablePropertyId:
      case UIA_IsValuePatternAvailablePropertyId: Flag(true); break;
      default: break;  // the host's, or none
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** Host) override {
    if (Host == nullptr) return E_POINTER;
    *Host = nullptr;
    const HWND W = Window();
    if (W == nullptr) return ElementNotAvailable;
    return Core().HostProviderFromHwnd != nullptr ? Core().HostProviderFromHwnd(W, Host) : S_OK;
  }

  // IValueProvider: the text's start as the value, as MSAA's; a new value
  // as the program's text.
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR Text) override {
    const HWND W = Window();
    if (W == nullptr) return ElementNotAvailable;
    if (!IsWindowEnabled(W)) return ElementNotEnabled;
    return SendMessageW(W, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text != nullptr ? Text : L"")) ? S_OK
                                                                                                    : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* Text) override {
    if (Text == nullptr) return E_POINTER;
    *Text = nullptr;
    const HWND W = Window();
    if (W == nullptr) return ElementNotAvailable;
    return Read(W, 0, ValueUnits, Text);
  }
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* ReadOnly) override {
    if (ReadOnly == nullptr) return E_POINTER;
    *ReadOnly = FALSE;
    return Window() != nullptr ? S_OK : ElementNotAvailable;
  }

  // ITextProvider
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** Ranges) override {
    const HWND W = Window();
    if (Ranges == nullptr) return E_POINTER;
    *Ranges = nullptr;
    if (W == nullptr) return ElementNotAvailable;
    const TListEditText& Text = *ListBoxText(W);
    const uint64_t A = std::min(Text.Caret(), Text.Anchor()), B = std::max(Text.Caret(), Text.Anchor());
    return One(Table().UnitOf(A), Table().UnitOf(B), Ranges);
  }
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** Ranges) override {
    const HWND W = Window();
    if (Ranges == nullptr) return E_POINTER;
    *Ranges = nullptr;
    if (W == nullptr) return ElementNotAvailable;
    TListBoxShown Shown;
    ListBoxShown(W, Shown);
    return One(Table().UnitOf(Shown.First), Table().UnitOf(Shown.End), Ranges);
  }
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*, ITextRangeProvider** Out) override {
    if (Out != nullptr) *Out = nullptr;
    return E_INVALIDARG;  // the text has no children
  }
  HRESULT STDMETHODCALLTYPE RangeFromPoint(TPoint Point, ITextRangeProvider** Out) override {
    if (Out == nullptr) return E_POINTER;
    *Out = nullptr;
    const HWND W = Window();
    if (W == nullptr) return ElementNotAvailable;
    POINT At{static_cast<LONG>(std::clamp(Point.X, -1e9, 1e9)), static_cast<LONG>(std::clamp(Point.Y, -1e9, 1e9))};
    ScreenToClient(W, &At);
    TListBoxShown Shown;
    ListBoxShown(W, Shown);
    // The nearest place on the one line, as a click there would put the caret.
    const uint64_t Unit = Table().UnitOf(ListBoxByteAt(W, std::clamp<int>(At.x, 0, Shown.Right)));
    return Make(Unit, Unit, Out);
  }
  HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** Out) override {
    if (Out == nullptr) return E_POINTER;
    *Out = nullptr;
    if (Window() == nullptr) return ElementNotAvailable;
    return Make(0, Table().Units(), Out);
  }
  HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(TSupportedSelection* Supported) override {
    if (Supported == nullptr) return E_POINTER;
    *Supported = SelectionSingle;
    return S_OK;
  }

  // Up to Most units from unit From, as a string of the caller's.
  static HRESULT Read(HWND W, uint64_t From, uint64_t Most, BSTR* Text) {
    *Text = SysAllocStringLen(nullptr, static_cast<UINT>(Most));
    if (*Text == nullptr) return E_OUTOFMEMORY;
    const size_t Got = ListBoxUnits(W, From, *Text, static_cast<size_t>(Most));
    const BOOL Cut = SysReAllocStringLen(Text, *Text, static_cast<UINT>(Got));
    (void)Cut;  // a shorter string always fits where it was
    return S_OK;
  }

 private:
  HRESULT Make(uint64_t Start, uint64_t End, ITextRangeProvider** Out) {
    *Out = new (std::nothrow) TRange(this, Start, End);
    return *Out != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT One(uint64_t Start, uint64_t End, SAFEARRAY** Ranges) {
    ITextRangeProvider* Range = nullptr;
    if (const HRESULT Made = Make(Start, End, &Range); FAILED(Made)) return Made;
    IUnknown* Items[1] = {Range};
    *Ranges = Objects(Items, 1);
    Range->Release();
    return *Ranges != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HWND Window_;
};

TRange::TRange(TProvider* Owner, uint64_t Start, uint64_t End) : Owner_(Owner), Start_(Start), End_(End) {
  Owner_->AddRef();
}
TRange::~TRange() { Owner_->Release(); }

HWND TRange::Live(const TPieceTable*& Table, uint64_t& From, uint64_t& To) const {
  const HWND W = Owner_->Window();
  if (W == nullptr) return nullptr;
  Table = &Owner_->Table();
  const uint64_t Units = Table->Units();
  From = Table->ByteOfUnit(std::min(Start_, Units));
  To = std::max(From, Table->ByteOfUnit(std::min(End_, Units)));
  return W;
}

TRange* TRange::Same(ITextRangeProvider* Other) const {
  TRange* Range = nullptr;
  if (Other == nullptr || FAILED(Other->QueryInterface(IID_TRange, reinterpret_cast<void**>(&Range)))) return nullptr;
  Range->Release();  // the caller holds it
  return Range->Owner_ == Owner_ ? Range : nullptr;
}

HRESULT TRange::Clone(ITextRangeProvider** Out) {
  if (Out == nullptr) return E_POINTER;
  *Out = nullptr;
  if (Owner_->Window() == nullptr) return ElementNotAvailable;
  *Out = new (std::nothrow) TRange(Owner_, Start_, End_);
  return *Out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TRange::LiveWith(ITextRangeProvider* Other, const TPieceTable*& Table, uint64_t& From, uint64_t& To,
                         uint64_t& OtherFrom, uint64_t& OtherTo) const {
  if (Live(Table, From, To) == nullptr) return ElementNotAvailable;
  TRange* Range = Same(Other);
  if (Range == nullptr) return E_INVALIDARG;
  Range->Live(Table, OtherFrom, OtherTo);
  return S_OK;
}

HRESULT TRange::Compare(ITextRangeProvider* Range, BOOL* Equal) {
  if (Equal == nullptr) return E_POINTER;
  *Equal = FALSE;
  const TPieceTable* Table;
  uint64_t A, B, C, D;
  if (const HRESULT Got = LiveWith(Range, Table, A, B, C, D); FAILED(Got)) return Got;
  *Equal = A == C && B == D;
  return S_OK;
}

HRESULT TRange::CompareEndpoints(TEndpoint Endpoint, ITextRangeProvider* Target, TEndpoint TargetEndpoint,
                                 int* Difference) {
  if (Difference == nullptr) return E_POINTER;
  *Difference = 0;
  const TPieceTable* Table;
  uint64_t A, B, C, D;
  if (const HRESULT Got = LiveWith(Target, Table, A, B, C, D); FAILED(Got)) return Got;
  // The distance in units, as far as an int goes.
  const auto Mine = static_cast<long long>(Table->UnitOf(Endpoint == EndpointStart ? A : B));
  const auto Theirs = static_cast<long long>(Table->UnitOf(TargetEndpoint == EndpointStart ? C : D));
  *Difference = static_cast<int>(std::clamp<long long>(Mine - Theirs, INT_MIN, INT_MAX));
  return S_OK;
}

namespace {

uint64_t CharAfter(const TPieceTable& T, uint64_t Byte) {
  return Byte >= T.Length() ? T.Length() : T.ByteOf(T.CharOf(Byte) + 1);
}

// Where a unit that holds Byte begins and ends: a character; a word with the
// gap after it, as Ctrl+arrows move; anything larger is the one line, the
// whole text.
uint64_t UnitStart(const TPieceTable& T, uint64_t Byte, TTextUnit Unit) {
  if (Unit == UnitCharacter) return Byte;
  if (Unit == UnitWord) return Byte >= T.Length() ? Byte : WordStart(T, CharAfter(T, Byte));
  return 0;
}
uint64_t UnitEnd(const TPieceTable& T, uint64_t Start, TTextUnit Unit) {
  if (Unit == UnitCharacter) return CharAfter(T, Start);
  if (Unit == UnitWord) return NextWordStart(T, Start);
  return T.Length();
}

// Byte moved by Count units' boundaries, Moved saying how many it crossed.
uint64_t Step(const TPieceTable& T, uint64_t Byte, TTextUnit Unit, int Count, int& Moved) {
  Moved = 0;
  if (Count == 0) return Byte;
  if (Unit == UnitCharacter) {
    const auto Char = static_cast<long long>(T.CharOf(Byte));
    const long long To = std::clamp<long long>(Char + Count, 0, static_cast<long long>(T.Chars()));
    Moved = static_cast<int>(To - Char);
    return T.ByteOf(static_cast<uint64_t>(To));
  }
  if (Unit == UnitWord) {
    const long long Wanted = Count > 0 ? Count : -static_cast<long long>(Count);
    const int Steps = static_cast<int>(std::min<long long>(Wanted, WordSteps));
    for (int I = 0; I < Steps; ++I) {
      const uint64_t Next = Count > 0 ? NextWordStart(T, Byte) : WordStart(T, Byte);
      if (Next == Byte) break;
      Byte = Next;
      Moved += Count > 0 ? 1 : -1;
    }
    return Byte;
  }
  const uint64_t To = Count > 0 ? T.Length() : 0;
  if (To != Byte) Moved = Count > 0 ? 1 : -1;
  return To;
}

}  // namespace

HRESULT TRange::ExpandToEnclosingUnit(TTextUnit Unit) {
  const TPieceTable* Table;
  uint64_t A, B;
  if (Live(Table, A, B) == nullptr) return ElementNotAvailable;
  const uint64_t Start = UnitStart(*Table, A, Unit);
  // At the text's end there is no character or word to hold.
  Keep(*Table, Start, Start >= Table->Length() && Unit <= UnitWord ? Start : UnitEnd(*Table, Start, Unit));
  return S_OK;
}

HRESULT TRange::GetAttributeValue(TEXTATTRIBUTEID Attribute, VARIANT* Value) {
  if (Value == nullptr) return E_POINTER;
  VariantInit(Value);
  const TPieceTable* Table;
  uint64_t A, B;
  const HWND W = Live(Table, A, B);
  if (W == nullptr) return ElementNotAvailable;
  if (Attribute == IsReadOnlyAttributeId) {
    Value->vt = VT_BOOL;
    Value->boolVal = IsWindowEnabled(W) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  IUnknown* NotSupported = nullptr;
  if (Core().GetReservedNotSupportedValue != nullptr && SUCCEEDED(Core().GetReservedNotSupportedValue(&NotSupported))) {
    Value->vt = VT_UNKNOWN;
    Value->punkVal = NotSupported;
  }
  return S_OK;
}

HRESULT TRange::GetBoundingRectangles(SAFEARRAY** Rectangles) {
  if (Rectangles == nullptr) return E_POINTER;
  *Rectangles = nullptr;
  const TPieceTable* Table;
  uint64_t A, B;
  const HWND W = Live(Table, A, B);
  if (W == nullptr) return ElementNotAvailable;
  // Only the part on screen, measured as the box draws it.
  TListBoxShown Shown;
  ListBoxShown(W, Shown);
  const uint64_t From = std::max(A, Shown.First), To = std::min(B, Shown.End);
  const bool Seen = A < B && From < To;
  *Rectangles = SafeArrayCreateVector(VT_R8, 0, Seen ? 4 : 0);
  if (*Rectangles == nullptr) return E_OUTOFMEMORY;
  if (!Seen) return S_OK;
  POINT Left{ListBoxXOf(W, From), Shown.Top};
  POINT Right{std::min(ListBoxXOf(W, To), Shown.Right), Shown.Top + Shown.Height};
  ClientToScreen(W, &Left);
  ClientToScreen(W, &Right);
  const double Box[4] = {double(Left.x), double(Left.y), double(Right.x - Left.x), double(Right.y - Left.y)};
  for (LONG I = 0; I < 4; ++I) SafeArrayPutElement(*Rectangles, &I, const_cast<double*>(&Box[I]));
  return S_OK;
}

HRESULT TRange::GetEnclosingElement(IRawElementProviderSimple** Element) {
  if (Element == nullptr) return E_POINTER;
  *Element = nullptr;
  if (Owner_->Window() == nullptr) return ElementNotAvailable;
  return Lend(Owner_->Element(), reinterpret_cast<void**>(Element));
}

HRESULT TRange::GetText(int MaxLength, BSTR* Text) {
  if (Text == nullptr) return E_POINTER;
  *Text = nullptr;
  if (MaxLength < -1) return E_INVALIDARG;
  const TPieceTable* Table;
  uint64_t A, B;
  const HWND W = Live(Table, A, B);
  if (W == nullptr) return ElementNotAvailable;
  const uint64_t From = Table->UnitOf(A);
  uint64_t Most = std::min(Table->UnitOf(B) - From, ReadUnits);
  if (MaxLength >= 0) Most = std::min<uint64_t>(Most, static_cast<uint64_t>(MaxLength));
  return TProvider::Read(W, From, Most, Text);
}

HRESULT TRange::Move(TTextUnit Unit, int Count, int* Moved) {
  if (Moved == nullptr) return E_POINTER;
  *Moved = 0;
  const TPieceTable* Table;
  uint64_t A, B;
  if (Live(Table, A, B) == nullptr) return ElementNotAvailable;
  if (Count == 0) return S_OK;
  // A caret moves as a caret; a range as the unit at its start, and stays a
  // whole unit, so not onto the text's end.
  const bool Caret = A == B;
  uint64_t At = Step(*Table, UnitStart(*Table, A, Unit), Unit, Count, *Moved);
  if (!Caret && At >= Table->Length() && *Moved > 0) At = Step(*Table, UnitStart(*Table, A, Unit), Unit, *Moved - 1, *Moved);
  Keep(*Table, At, Caret ? At : UnitEnd(*Table, At, Unit));
  return S_OK;
}

HRESULT TRange::MoveEndpointByUnit(TEndpoint Endpoint, TTextUnit Unit, int Count, int* Moved) {
  if (Moved == nullptr) return E_POINTER;
  *Moved = 0;
  const TPieceTable* Table;
  uint64_t A, B;
  if (Live(Table, A, B) == nullptr) return ElementNotAvailable;
  uint64_t& End = Endpoint == EndpointStart ? A : B;
  End = Step(*Table, End, Unit, Count, *Moved);
  // An end moved past the other takes it along.
  if (A > B) (Endpoint == EndpointStart ? B : A) = End;
  Keep(*Table, A, B);
  return S_OK;
}

HRESULT TRange::MoveEndpointByRange(TEndpoint Endpoint, ITextRangeProvider* Target, TEndpoint TargetEndpoint) {
  const TPieceTable* Table;
  uint64_t A, B, C, D;
  if (const HRESULT Got = LiveWith(Target, Table, A, B, C, D); FAILED(Got)) return Got;
  uint64_t& End = Endpoint == EndpointStart ? A : B;
  End = TargetEndpoint == EndpointStart ? C : D;
  if (A > B) (Endpoint == EndpointStart ? B : A) = End;
  Keep(*Table, A, B);
  return S_OK;
}

HRESULT TRange::Select() {
  const TPieceTable* Table;
  uint64_t A, B;
  const HWND W = Live(Table, A, B);
  if (W == nullptr) return ElementNotAvailable;
  // As EM_SETSEL: the caret at the range's end.
  ListBoxSelect(W, A, B);
  return S_OK;
}

HRESULT TRange::ScrollIntoView(BOOL AlignToTop) {
  const TPieceTable* Table;
  uint64_t A, B;
  const HWND W = Live(Table, A, B);
  if (W == nullptr) return ElementNotAvailable;
  ListBoxReveal(W, AlignToTop ? A : B);
  return S_OK;
}

// The providers of the boxes that a client has asked for, one per window
// until the window goes (a reference of the table's each).
std::map<HWND, TProvider*>& Providers() {
  static auto* ByWindow = new std::map<HWND, TProvider*>;
  return *ByWindow;
}

TProvider* ProviderOf(HWND Window) {
  if (ListBoxText(Window) == nullptr) return nullptr;
  TProvider*& Held = Providers()[Window];
  if (Held == nullptr) Held = new TProvider(Window);
  return Held;
}

}  // namespace

LRESULT ListAutomationObject(HWND Window, WPARAM W, LPARAM L) noexcept {
  if (static_cast<LONG>(L) != RootObjectId || Core().ReturnRawElementProvider == nullptr) return 0;
  try {
    TProvider* Provider = ProviderOf(Window);
    return Provider != nullptr ? Core().ReturnRawElementProvider(Window, W, L, Provider->Element()) : 0;
  } catch (const std::bad_alloc&) {
    return 0;  // MSAA's object then
  }
}

void* ListAutomationProvider(HWND Window) noexcept {
  try {
    TProvider* Provider = ProviderOf(Window);
    if (Provider == nullptr) return nullptr;
    Provider->AddRef();
    return static_cast<IUnknown*>(Provider->Element());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void ListAutomationChanged(HWND Window, bool Text) noexcept {
  const auto Found = Providers().find(Window);
  // No client has asked for the box, or none listens: nobody to tell.
  if (Found == Providers().end() || Core().RaiseAutomationEvent == nullptr) return;
  if (Core().ClientsAreListening != nullptr && !Core().ClientsAreListening()) return;
  IRawElementProviderSimple* Element = Found->second->Element();
  if (Text) Core().RaiseAutomationEvent(Element, TextChangedEventId);
  Core().RaiseAutomationEvent(Element, TextSelectionChangedEventId);
}

void ListAutomationGone(HWND Window) noexcept {
  const auto Found = Providers().find(Window);
  if (Found == Providers().end()) return;
  TProvider* Provider = Found->second;
  Providers().erase(Found);
  // Clients still holding it, or ranges of it, hear that the element is gone.
  Provider->Forget();
  if (Core().ReturnRawElementProvider != nullptr) Core().ReturnRawElementProvider(Window, 0, 0, nullptr);
  if (Core().DisconnectProvider != nullptr) Core().DisconnectProvider(Provider->Element());
  Provider->Release();
}

}  // namespace forms
