// The baselines of the Windows benchmarks, made by hand on the system's controls:
// the program's window with the same ten controls at the same places, with the
// same texts, font and colours, no form description and no library of ours;
// given a count, two list texts are made before the window shows, and the
// "kreiraj" button only puts one into the list box, the other one next time
// (the bare EDIT's own cost, and a change to be seen at every click).
//   niz_bench_bare_window.exe [COUNT]
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace {

HFONT Font;
HBRUSH FormBrush, GroupBrush;
HWND ListBox;
std::wstring Lists[2];
int Next = 0;
// The group's controls take its colour.
HWND Group, Items[4];

HWND Make(HWND Parent, const wchar_t* Class, const wchar_t* Text, DWORD Style, DWORD ExStyle, int X, int Y,
          int W, int H, int Id = 0) {
  HWND Window = CreateWindowExW(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, X, Y, W, H, Parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), nullptr, nullptr);
  SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  return Window;
}

HWND Edit(HWND Parent, int X, int Y, int W, int H) {
  HWND Window = Make(Parent, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, X, Y, W, H);
  SendMessageW(Window, EM_SETLIMITTEXT, 0, 0);
  return Window;
}

// The same list as the program's: one space, then the numbers 0..99 two spaces apart.
std::wstring MakeList(long Count, uint32_t Seed) {
  std::wstring Text = L" ";
  uint32_t State = Seed;
  for (long I = 0; I < Count; ++I) {
    State = State * 1664525u + 1013904223u;
    if (I > 0) Text += L"  ";
    Text += std::to_wstring((State >> 16) % 100);
  }
  return Text;
}

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_COMMAND:
      if (LOWORD(W) == 1 && HIWORD(W) == BN_CLICKED) {
        SetWindowTextW(ListBox, Lists[Next].c_str());
        // The caret at the start, as the program leaves a list it shows.
        SendMessageW(ListBox, EM_SETSEL, 0, 0);
        Next = 1 - Next;
      }
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const auto Control = reinterpret_cast<HWND>(L);
      const bool InGroup = Control == Group || Control == Items[0] || Control == Items[1] ||
                           Control == Items[2] || Control == Items[3];
      SetBkMode(reinterpret_cast<HDC>(W), TRANSPARENT);
      return reinterpret_cast<LRESULT>(InGroup ? GroupBrush : FormBrush);
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(Window, Message, W, L);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR Line, int Show) {
  // The system's controls of version 6, as the manifest asks and the program takes them.
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  const long Count = Line && *Line ? std::wcstol(Line, nullptr, 10) : 0;
  Lists[0] = MakeList(Count, 12345);
  Lists[1] = MakeList(Count, 54321);
  FormBrush = CreateSolidBrush(13080722);
  GroupBrush = CreateSolidBrush(15177931);
  Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
  WNDCLASSW Class{};
  Class.lpfnWndProc = FormProc;
  Class.hInstance = Instance;
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.hbrBackground = FormBrush;
  Class.lpszClassName = L"TBareForm";
  RegisterClassW(&Class);
  HWND Form = CreateWindowExW(0, L"TBareForm", L"Form1", WS_OVERLAPPEDWINDOW, 192, 114, 696, 480, nullptr,
                              nullptr, Instance, nullptr);
  Make(Form, L"STATIC", L"unesi broj elemenata niza", 0, 0, 32, 24, 119, 13);
  Edit(Form, 176, 24, 41, 21);
  Make(Form, L"BUTTON", L"kreiraj", BS_PUSHBUTTON | WS_TABSTOP, 0, 328, 24, 73, 25, 1);
  ListBox = Edit(Form, 24, 80, 617, 21);
  Group = Make(Form, L"BUTTON", L"odaberi ", BS_GROUPBOX, 0, 32, 160, 553, 137);
  const wchar_t* Captions[4] = {L"opadajuci redosled", L"zbir deljivih sa 3 na parnim mestima",
                                L"max na neparnim mestima", L"srednja vrednost niza"};
  for (int I = 0; I < 4; ++I)
    Items[I] = Make(Form, L"BUTTON", Captions[I], BS_AUTORADIOBUTTON | (I == 0 ? WS_GROUP | WS_TABSTOP : 0), 0,
                    40, 176 + 29 * I, 250, 17);
  Edit(Form, 160, 184, 401, 21);
  Edit(Form, 512, 208, 49, 21);
  Edit(Form, 512, 232, 49, 21);
  Edit(Form, 512, 264, 49, 21);
  Make(Form, L"BUTTON", L"radi", BS_PUSHBUTTON | WS_TABSTOP, 0, 48, 368, 137, 41, 2);
  ShowWindow(Form, Show);
  UpdateWindow(Form);
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(Form, &Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  return 0;
}
