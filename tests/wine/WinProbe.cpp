// A test client that runs in the program's wine prefix and reads its windows
// from outside, as a screen reader does: each top-level window's title, class,
// process, place and focused control, its controls' classes, texts, places and styles, their
// accessible names, and a popup menu's items. Prints one JSON array.
//   winprobe.exe [--text-limit N] [--automation] [TITLE]   the visible top-level windows (only
//                          those titled TITLE), each text cut to its first N units
//   winprobe.exe [--text-limit N] --clipboard   the clipboard's text and length
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& Text) {
  if (Text.empty()) return {};
  const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string Out(static_cast<size_t>(Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size, nullptr,
                      nullptr);
  return Out;
}

std::string Json(const std::wstring& Text) {
  std::string Out = "\"";
  for (const char C : Utf8(Text)) {
    const auto U = static_cast<unsigned char>(C);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (U < 0x20) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04x", U);
      Out += Escape;
    } else {
      Out += C;
    }
  }
  return Out + "\"";
}

// A window's whole text length, as its window answers it.
size_t TextLength(HWND Window) {
  DWORD_PTR Length = 0;
  if (!SendMessageTimeoutW(Window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &Length)) return 0;
  return Length;
}

// How much of a text to read (--text-limit): all of it unless told.
size_t TextLimit = static_cast<size_t>(-1) / 4;

// The text of a window, however long, up to the limit (WM_GETTEXT, as a reader
// asks for it).
std::wstring TextOf(HWND Window) {
  size_t Length = TextLength(Window);
  if (Length > TextLimit) Length = TextLimit;
  std::wstring Text(Length + 1, L'\0');
  DWORD_PTR Got = 0;
  SendMessageTimeoutW(Window, WM_GETTEXT, Length + 1, reinterpret_cast<LPARAM>(Text.data()), SMTO_ABORTIFHUNG,
                      5000, &Got);
  Text.resize(Got);
  return Text;
}

std::wstring ClassOf(HWND Window) {
  wchar_t Name[256] = {};
  GetClassNameW(Window, Name, 256);
  return Name;
}

// The name that the window's accessible object gives, or null when it has none.
std::string AccessibleName(HWND Window) {
  IAccessible* Object = nullptr;
  // By the interface's own id: the IID_IAccessible of mingw-w64's library finds no object.
  if (FAILED(AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&Object))) ||
      !Object)
    return "null";
  VARIANT Self;
  VariantInit(&Self);
  Self.vt = VT_I4;
  Self.lVal = CHILDID_SELF;
  BSTR Name = nullptr;
  std::string Out = "null";
  if (Object->get_accName(Self, &Name) == S_OK && Name) Out = Json(std::wstring(Name, SysStringLen(Name)));
  SysFreeString(Name);
  Object->Release();
  return Out;
}

// The role that the window's accessible object gives, or -1.
long AccessibleRole(HWND Window) {
  IAccessible* Object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&Object))) ||
      !Object)
    return -1;
  VARIANT Self, Role;
  VariantInit(&Self);
  VariantInit(&Role);
  Self.vt = VT_I4;
  Self.lVal = CHILDID_SELF;
  long Out = -1;
  if (Object->get_accRole(Self, &Role) == S_OK && Role.vt == VT_I4) Out = Role.lVal;
  VariantClear(&Role);
  Object->Release();
  return Out;
}

// The clipboard's text (up to the limit) and its whole length, as another
// program pastes it: each read makes a delayed copy's owner render it.
std::string Clipboard() {
  std::wstring Text;
  size_t Length = 0;
  bool Open = false;
  for (int Try = 0; Try < 50 && !(Open = OpenClipboard(nullptr) != 0); ++Try) Sleep(20);
  if (Open) {
    if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* Units = static_cast<const wchar_t*>(GlobalLock(Data))) {
        const size_t Room = GlobalSize(Data) / sizeof(wchar_t);
        while (Length < Room && Units[Length] != L'\0') ++Length;
        Text.assign(Units, Length < TextLimit ? Length : TextLimit);
        GlobalUnlock(Data);
      }
    }
    CloseClipboard();
  }
  return "{\"open\": " + std::string(Open ? "true" : "false") + ", \"text\": " + Json(Text) +
         ", \"length\": " + std::to_string(Length) + "}\n";
}

std::string Rect(const RECT& R) {
  return "[" + std::to_string(R.left) + ", " + std::to_string(R.top) + ", " + std::to_string(R.right - R.left) +
         ", " + std::to_string(R.bottom - R.top) + "]";
}

// UI Automation's client side, as a screen reader reads an element, by the
// system library's node calls, found at run time. Wine 8 has no client object
// (its DllGetClassObject is not implemented) and its pattern calls
// (UiaGetPatternProvider, TextPattern_*, TextRange_*) are stubs that end the
// caller, UiaHasServerSideProvider too: what it reads is whether the window
// answers UI Automation's request for its root object with a provider of its
// own, and the element's name and control type.
DECLARE_HANDLE(HUIANODE);

template <class TCall>
TCall Find(const char* Name) {
  static HMODULE Core = LoadLibraryW(L"uiautomationcore.dll");
  return Core != nullptr ? reinterpret_cast<TCall>(reinterpret_cast<void*>(GetProcAddress(Core, Name))) : nullptr;
}

std::string Automation(HWND Window) {
  const auto NodeFromHandle = Find<HRESULT(WINAPI*)(HWND, HUIANODE*)>("UiaNodeFromHandle");
  const auto GetPropertyValue = Find<HRESULT(WINAPI*)(HUIANODE, int, VARIANT*)>("UiaGetPropertyValue");
  const auto NodeRelease = Find<BOOL(WINAPI*)(HUIANODE)>("UiaNodeRelease");
  if (NodeFromHandle == nullptr || GetPropertyValue == nullptr) return "null";
  constexpr LPARAM RootObjectId = -25;
  DWORD_PTR Answer = 0;
  const bool Answered = SendMessageTimeoutW(Window, WM_GETOBJECT, 0, RootObjectId, SMTO_ABORTIFHUNG, 5000, &Answer) != 0;
  std::string Out = std::string("{\"server_side\": ") + (Answered && Answer != 0 ? "true" : "false");
  HUIANODE Node = nullptr;
  if (FAILED(NodeFromHandle(Window, &Node)) || Node == nullptr) return Out + "}";
  VARIANT Value;
  VariantInit(&Value);
  if (SUCCEEDED(GetPropertyValue(Node, 30005, &Value)) && Value.vt == VT_BSTR)  // the name
    Out += ", \"name\": " + Json(std::wstring(Value.bstrVal, SysStringLen(Value.bstrVal)));
  VariantClear(&Value);
  if (SUCCEEDED(GetPropertyValue(Node, 30003, &Value)) && Value.vt == VT_I4)  // the control type
    Out += ", \"type\": " + std::to_string(Value.lVal);
  VariantClear(&Value);
  if (NodeRelease != nullptr) NodeRelease(Node);
  return Out + "}";
}

// Whether to read list boxes through UI Automation too (--automation).
bool Automate = false;

// A popup menu's item texts, through the menu window's own message.
std::string MenuItems(HWND Window) {
  const auto Menu = reinterpret_cast<HMENU>(SendMessageW(Window, MN_GETHMENU, 0, 0));
  std::string Out = "[";
  const int Count = Menu ? GetMenuItemCount(Menu) : 0;
  for (int I = 0; I < Count; ++I) {
    wchar_t Text[256] = {};
    GetMenuStringW(Menu, static_cast<UINT>(I), Text, 256, MF_BYPOSITION);
    const UINT State = GetMenuState(Menu, static_cast<UINT>(I), MF_BYPOSITION);
    Out += std::string(I ? ", " : "") + "{\"text\": " + Json(Text) +
           ", \"enabled\": " + ((State & (MF_GRAYED | MF_DISABLED)) ? "false" : "true") + "}";
  }
  return Out + "]";
}

// Every control in the window, those inside others (a group's items) too.
struct TChildren {
  std::vector<HWND> List;
};

BOOL CALLBACK AddChild(HWND Window, LPARAM Param) {
  reinterpret_cast<TChildren*>(Param)->List.push_back(Window);
  return TRUE;
}

// A control's place in the top-level window's client area.
RECT PlaceIn(HWND Parent, HWND Window) {
  RECT R;
  GetWindowRect(Window, &R);
  MapWindowPoints(HWND_DESKTOP, Parent, reinterpret_cast<POINT*>(&R), 2);
  return R;
}

// The window of the top-level window's thread that has the keyboard focus
// (null when the thread has none, or the focus is outside the window).
HWND FocusOf(HWND Window) {
  GUITHREADINFO Info{};
  Info.cbSize = sizeof Info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Info) || !Info.hwndFocus) return nullptr;
  return Info.hwndFocus == Window || IsChild(Window, Info.hwndFocus) ? Info.hwndFocus : nullptr;
}

std::string Describe(HWND Window) {
  DWORD Process = 0;
  GetWindowThreadProcessId(Window, &Process);
  RECT Frame, Client;
  GetWindowRect(Window, &Frame);
  GetClientRect(Window, &Client);
  std::string Out = "{\"hwnd\": " + std::to_string(reinterpret_cast<UINT_PTR>(Window)) +
                    ", \"title\": " + Json(TextOf(Window)) + ", \"class\": " + Json(ClassOf(Window)) +
                    ", \"pid\": " + std::to_string(Process) + ", \"rect\": " + Rect(Frame) +
                    ", \"client\": " + Rect(Client) +
                    ", \"enabled\": " + (IsWindowEnabled(Window) ? "true" : "false") +
                    ", \"foreground\": " + (GetForegroundWindow() == Window ? "true" : "false") +
                    ", \"focus\": " + std::to_string(reinterpret_cast<UINT_PTR>(FocusOf(Window)));
  if (ClassOf(Window) == L"#32768") Out += ", \"menu\": " + MenuItems(Window);
  TChildren Children;
  EnumChildWindows(Window, AddChild, reinterpret_cast<LPARAM>(&Children));
  Out += ", \"children\": [";
  for (size_t I = 0; I < Children.List.size(); ++I) {
    const HWND Child = Children.List[I];
    Out += std::string(I ? ",\n  " : "\n  ") + "{\"hwnd\": " + std::to_string(reinterpret_cast<UINT_PTR>(Child)) +
           ", \"class\": " + Json(ClassOf(Child)) +
           ", \"id\": " + std::to_string(GetDlgCtrlID(Child)) +
           ", \"parent\": " + std::to_string(reinterpret_cast<UINT_PTR>(GetParent(Child))) + ", \"text\": " + Json(TextOf(Child)) +
           ", \"rect\": " + Rect(PlaceIn(Window, Child)) +
           ", \"style\": " + std::to_string(GetWindowLongW(Child, GWL_STYLE)) +
           ", \"visible\": " + (IsWindowVisible(Child) ? "true" : "false") +
           ", \"length\": " + std::to_string(TextLength(Child)) +
           ", \"name\": " + AccessibleName(Child) + ", \"role\": " + std::to_string(AccessibleRole(Child)) +
           (Automate && ClassOf(Child) == L"TListEdit" ? ", \"automation\": " + Automation(Child) : std::string()) + "}";
  }
  return Out + "]}";
}

struct TTops {
  const wchar_t* Title;
  std::vector<HWND> List;
};

BOOL CALLBACK AddTop(HWND Window, LPARAM Param) {
  auto* Tops = reinterpret_cast<TTops*>(Param);
  if (IsWindowVisible(Window) && (!Tops->Title || TextOf(Window) == Tops->Title)) Tops->List.push_back(Window);
  return TRUE;
}

}  // namespace

int wmain(int Count, wchar_t** Args) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int Arg = 1;
  if (Arg + 1 < Count && std::wstring(Args[Arg]) == L"--text-limit") {
    TextLimit = static_cast<size_t>(wcstoull(Args[Arg + 1], nullptr, 10));
    Arg += 2;
  }
  if (Arg < Count && std::wstring(Args[Arg]) == L"--automation") {
    Automate = true;
    ++Arg;
  }
  if (Arg < Count && std::wstring(Args[Arg]) == L"--clipboard") {
    const std::string Out = Clipboard();
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    CoUninitialize();
    return 0;
  }
  TTops Tops{Arg < Count ? Args[Arg] : nullptr, {}};
  EnumWindows(AddTop, reinterpret_cast<LPARAM>(&Tops));
  std::string Out = "[";
  for (size_t I = 0; I < Tops.List.size(); ++I) Out += (I ? ",\n" : "") + Describe(Tops.List[I]);
  Out += "]\n";
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  CoUninitialize();
  return 0;
}
