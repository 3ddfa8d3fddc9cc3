// The context menu of the edit boxes and the list box: the system's own menu of
// an edit box (its captions in the user's language, from the system's
// library), shown by the box itself with each item enabled as the box can act,
// and its Undo the shared history's: the EDIT's own menu would ask its
// single-step undo buffer, which the history's steps leave empty.
#include "platform/forms/win32/Win32.h"

namespace forms {

namespace {

HMENU LoadEditMenu() {
  HMODULE User = GetModuleHandleW(L"user32.dll");
  HMENU Menu = User != nullptr ? LoadMenuW(User, L"EDITMENU") : nullptr;
  if (Menu == nullptr && User != nullptr) Menu = LoadMenuW(User, MAKEINTRESOURCEW(1));
  // Only a menu that is the edit box's (its Undo is there) is taken.
  HMENU Found = Menu != nullptr ? GetSubMenu(Menu, 0) : nullptr;
  if (Found != nullptr && GetMenuState(Found, EM_UNDO, MF_BYCOMMAND) != static_cast<UINT>(-1)) return Menu;
  if (Menu != nullptr) DestroyMenu(Menu);
  // A system without it still gets the same items.
  Menu = CreateMenu();
  HMENU Items = CreatePopupMenu();
  if (Menu == nullptr || Items == nullptr) {
    if (Items != nullptr) DestroyMenu(Items);
    if (Menu != nullptr) DestroyMenu(Menu);
    return nullptr;
  }
  AppendMenuW(Items, MF_STRING, EM_UNDO, L"&Undo");
  AppendMenuW(Items, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Items, MF_STRING, WM_CUT, L"Cu&t");
  AppendMenuW(Items, MF_STRING, WM_COPY, L"&Copy");
  AppendMenuW(Items, MF_STRING, WM_PASTE, L"&Paste");
  AppendMenuW(Items, MF_STRING, WM_CLEAR, L"&Delete");
  AppendMenuW(Items, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Items, MF_STRING, EM_SETSEL, L"Select &All");
  AppendMenuW(Menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Items), L"");
  return Menu;
}

}  // namespace

UINT TrackEditMenu(HWND Window, LPARAM At, const TEditMenuState& Can) {
  HMENU Menu = LoadEditMenu();
  if (Menu == nullptr) return 0;
  HMENU Items = GetSubMenu(Menu, 0);
  const auto Enable = [Items](UINT Id, bool On) { EnableMenuItem(Items, Id, MF_BYCOMMAND | (On ? MF_ENABLED : MF_GRAYED)); };
  // Items this box has no handling for (the system adds some for scripts and
  // input methods) go, rather than stand there doing nothing.
  for (int I = GetMenuItemCount(Items) - 1; I >= 0; --I) {
    const UINT Id = GetMenuItemID(Items, I);
    const bool Known = Id == EM_UNDO || Id == WM_CUT || Id == WM_COPY || Id == WM_PASTE || Id == WM_CLEAR ||
                       Id == EM_SETSEL || (GetMenuState(Items, static_cast<UINT>(I), MF_BYPOSITION) & MF_SEPARATOR);
    if (!Known) DeleteMenu(Items, static_cast<UINT>(I), MF_BYPOSITION);
  }
  Enable(EM_UNDO, !Can.ReadOnly && Can.Undo);
  Enable(WM_CUT, !Can.ReadOnly && Can.Selected);
  Enable(WM_COPY, Can.Selected);
  Enable(WM_PASTE, !Can.ReadOnly && IsClipboardFormatAvailable(CF_UNICODETEXT));
  Enable(WM_CLEAR, !Can.ReadOnly && Can.Selected);
  Enable(EM_SETSEL, Can.SelectAll);
  POINT P{static_cast<short>(LOWORD(At)), static_cast<short>(HIWORD(At))};
  if (At == -1) {  // from the keyboard: at the box's middle, as the system places it
    RECT R{};
    GetClientRect(Window, &R);
    P = {(R.left + R.right) / 2, (R.top + R.bottom) / 2};
    ClientToScreen(Window, &P);
  }
  SetFocus(Window);
  const UINT Command = static_cast<UINT>(
      TrackPopupMenu(Items, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, P.x, P.y, 0, Window, nullptr));
  DestroyMenu(Menu);
  return Command;
}

}  // namespace forms
