// Controls on Windows: every control's window, its place, colours, font and
// caption; the brushes and fonts they share; the program's window classes.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "platform/forms/win32/Win32.h"

namespace forms {

namespace {

// Each of the program's windows keeps its control in a property of this name,
// which no window of the system's own (an input method's, a menu's) carries.
constexpr const wchar_t* ControlProperty = L"niz.Control";

}  // namespace

TControl* ControlOf(HWND Window) noexcept {
  if (Window == nullptr) return nullptr;
  // Only windows made by this program carry a control.
  DWORD Process = 0;
  GetWindowThreadProcessId(Window, &Process);
  if (Process != GetCurrentProcessId()) return nullptr;
  return static_cast<TControl*>(GetPropW(Window, ControlProperty));
}

HWND ParkingWindow() {
  static HWND Parking = CreateWindowExW(0, FormClassName(), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
  return Parking;
}

void Attach(HWND Window, TControl* Control) {
  if (!SetPropW(Window, ControlProperty, Control)) {
    DestroyWindow(Window);
    throw EOutOfMemory();
  }
}

HWND MakeChild(const wchar_t* ClassName, DWORD Style, DWORD ExStyle, TControl* Control) {
  HWND Window = CreateWindowExW(ExStyle, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | Style, 0, 0, 0,
                                0, ParkingWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (Window == nullptr) throw EOutOfMemory();
  Attach(Window, Control);
  return Window;
}

namespace {

ATOM RegisterOnce(const wchar_t* Name, WNDPROC Proc, UINT Style) {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.style = Style;
  Class.lpfnWndProc = Proc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.lpszClassName = Name;
  // The program's icon, when its resources have one, in the sizes the system draws.
  Class.hIcon = static_cast<HICON>(LoadImageW(Class.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  Class.hIconSm = static_cast<HICON>(LoadImageW(Class.hInstance, L"MAINICON", IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                LR_DEFAULTCOLOR));
  return RegisterClassExW(&Class);
}

// The brushes, fonts and class name outlive every window, including the forms
// that go at the program's exit: never freed.
std::wstring& FormClass() {
  static auto* Name = new std::wstring;
  return *Name;
}

}  // namespace

const wchar_t* FormClassName() {
  // The class the desktop knows the program's windows by, as set before the
  // first form; "TForm" when none was.
  static const bool Registered = [] {
    FormClass() = Application->WindowClass().empty() ? L"TForm" : Wide(Application->WindowClass());
    return RegisterOnce(FormClass().c_str(), FormProc, CS_DBLCLKS) != 0;
  }();
  (void)Registered;
  return FormClass().c_str();
}

const wchar_t* GroupClassName() {
  static const bool Registered = RegisterOnce(L"TGroupBox", GroupProc, CS_DBLCLKS) != 0;
  (void)Registered;
  return L"TGroupBox";
}

COLORREF ToColorRef(TColor Color) noexcept {
  const auto Bits = static_cast<uint32_t>(Color);
  if ((Bits & 0xFF000000u) != 0) return GetSysColor(static_cast<int>(Bits & 0xFF));
  return static_cast<COLORREF>(Bits & 0xFFFFFF);
}

HBRUSH BrushOf(TColor Color) {
  static auto& Brushes = *new std::map<COLORREF, HBRUSH>;
  const COLORREF Ref = ToColorRef(Color);
  auto It = Brushes.find(Ref);
  if (It == Brushes.end()) It = Brushes.emplace(Ref, CreateSolidBrush(Ref)).first;
  return It->second;
}

HFONT FontOf(const TFont& Font, int ScreenHeight) {
  static auto& Fonts = *new std::map<std::tuple<std::string, int, bool, bool>, HFONT>;
  const auto Key = std::make_tuple(Font.Name, ScreenHeight, Font.Bold, Font.Italic);
  auto It = Fonts.find(Key);
  if (It != Fonts.end()) return It->second;
  LOGFONTW Wanted{};
  Wanted.lfHeight = ScreenHeight;
  Wanted.lfWeight = Font.Bold ? FW_BOLD : FW_NORMAL;
  Wanted.lfItalic = Font.Italic ? TRUE : FALSE;
  Wanted.lfCharSet = DEFAULT_CHARSET;
  const std::wstring Face = Wide(Font.Name);
  Face.copy(Wanted.lfFaceName, LF_FACESIZE - 1);
  return Fonts.emplace(Key, CreateFontIndirectW(&Wanted)).first->second;
}

LRESULT ControlColors(HWND Parent, HDC Dc, HWND Child) {
  TControl* Control = ControlOf(Child);
  if (Control == nullptr) Control = ControlOf(GetParent(Child));  // a radio group's frame or items
  TControl* Owner = ControlOf(Parent);
  if (Control == nullptr) return reinterpret_cast<LRESULT>(Owner != nullptr ? BrushOf(Owner->Color()) : nullptr);
  // A push button's corners show what lies around it.
  const bool Push = dynamic_cast<TButton*>(Control) != nullptr;
  const TColor Back = Push && Owner != nullptr ? Owner->Color() : Control->Color();
  SetTextColor(Dc, ToColorRef(Control->Font().Color));
  SetBkColor(Dc, ToColorRef(Back));
  return reinterpret_cast<LRESULT>(BrushOf(Back));
}

}  // namespace forms

using forms::HwndOf;

TControl::~TControl() {
  if (HWND Window = HwndOf(*this)) {
    RemovePropW(Window, forms::ControlProperty);
    DestroyWindow(Window);
  }
}

namespace {

// A label is as wide as its caption (at least as designed): the system's
// faces differ a little in width from the one the form was laid out with, and
// a STATIC cuts off what it cannot hold.
int LabelWidth(const TControl& Label, int Designed) {
  HWND Window = HwndOf(Label);
  const std::wstring Text = forms::Wide(Label.Caption());
  if (Text.empty()) return Designed;
  HDC Dc = GetDC(Window);
  HGDIOBJ Old = SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Window, WM_GETFONT, 0, 0)));
  RECT Extent{0, 0, 0, 0};
  DrawTextW(Dc, Text.c_str(), static_cast<int>(Text.size()), &Extent, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(Dc, Old);
  ReleaseDC(Window, Dc);
  return std::max(Designed, static_cast<int>(Extent.right));
}

}  // namespace

void TControl::ApplyBounds() {
  HWND Window = HwndOf(*this);
  if (Window == nullptr) return;
  int Width = Scaled(Width_);
  if (dynamic_cast<const TLabel*>(this) != nullptr) Width = LabelWidth(*this, Width);
  MoveWindow(Window, Scaled(Left_), Scaled(Top_), Width, Scaled(Height_), TRUE);
}

void TControl::ApplyColor() {
  if (HWND Window = HwndOf(*this)) InvalidateRect(Window, nullptr, TRUE);
}

void TControl::ApplyFont() {
  HWND Window = HwndOf(*this);
  if (Window == nullptr) return;
  SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(forms::FontOf(Font_, Scaled(Font_.Height))), TRUE);
  if (dynamic_cast<const TLabel*>(this) != nullptr) ApplyBounds();
}

void TControl::SetCaption(std::string_view Value) {
  std::string Copy(Value);
  if (HWND Window = HwndOf(*this)) SetWindowTextW(Window, forms::Wide(Copy).c_str());
  Caption_ = std::move(Copy);
  if (dynamic_cast<const TLabel*>(this) != nullptr) ApplyBounds();
}
