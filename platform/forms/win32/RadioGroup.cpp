// TRadioGroup: a window of the program's own class in the group's colour that
// holds a group box (the frame and caption) and one auto radio button per item,
// in one column. Arrows move among the items (DialogKey).
#include <algorithm>

#include "platform/forms/win32/Win32.h"

namespace {

constexpr int FrameId = 0xFFFF;  // the items are 1..N
HWND ItemWindow(const TRadioGroup& Group, int I) { return GetDlgItem(forms::HwndOf(Group), I + 1); }
HWND FrameWindow(const TRadioGroup& Group) { return GetDlgItem(forms::HwndOf(Group), FrameId); }

HWND MakeIn(HWND Parent, DWORD Style, int Id, const std::wstring& Text) {
  HWND Window = CreateWindowExW(0, L"BUTTON", Text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | Style, 0, 0, 0,
                                0, Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                GetModuleHandleW(nullptr), nullptr);
  if (Window == nullptr) throw EOutOfMemory();
  return Window;
}

}  // namespace

namespace forms {

LRESULT CALLBACK GroupProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
      RECT Area;
      GetClientRect(Window, &Area);
      if (TControl* Group = ControlOf(Window)) FillRect(reinterpret_cast<HDC>(W), &Area, BrushOf(Group->Color()));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ControlColors(Window, reinterpret_cast<HDC>(W), reinterpret_cast<HWND>(L));
    case WM_SETTEXT:  // the caption is the frame's
      SetWindowTextW(GetDlgItem(Window, FrameId), reinterpret_cast<const wchar_t*>(L));
      break;
  }
  return DefWindowProcW(Window, Message, W, L);
}

}  // namespace forms

TRadioGroup::TRadioGroup(TComponent* Owner) : TControl(Owner) {
  // Not clipping its children: the frame covers the whole window and draws
  // only its edge and caption over the group's colour beneath.
  HWND Window = forms::MakeChild(forms::GroupClassName(), 0, WS_EX_CONTROLPARENT, this);
  Handle_ = Window;
  MakeIn(Window, BS_GROUPBOX, FrameId, L"");
  ParentColor_ = true;
  ApplyFont();
}

void TRadioGroup::SetItems(const TStrings& Value) {
  TStrings Copy = Value;
  const int Selected = ItemIndex();
  for (int I = 0; HWND Item = ItemWindow(*this, I); ++I) DestroyWindow(Item);
  Items_ = std::move(Copy);
  HWND Window = forms::HwndOf(*this);
  for (size_t I = 0; I < Items_.size(); ++I) {
    // The first item starts the group of buttons that check one another off.
    const DWORD Style = BS_AUTORADIOBUTTON | (I == 0 ? WS_GROUP | WS_TABSTOP : 0);
    HWND Item = MakeIn(Window, Style, static_cast<int>(I) + 1, forms::Wide(Items_[I]));
    SetWindowPos(Item, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ApplyFont();
  SetItemIndex(Selected);
}

int TRadioGroup::ItemIndex() const noexcept {
  for (int I = 0; HWND Item = ItemWindow(*this, I); ++I)
    if (SendMessageW(Item, BM_GETCHECK, 0, 0) == BST_CHECKED) return I;
  return -1;
}

void TRadioGroup::SetItemIndex(int Value) {
  for (int I = 0; HWND Item = ItemWindow(*this, I); ++I)
    SendMessageW(Item, BM_SETCHECK, I == Value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioGroup::ApplyBounds() {
  TControl::ApplyBounds();
  HWND Window = forms::HwndOf(*this);
  RECT Area;
  GetClientRect(Window, &Area);
  MoveWindow(FrameWindow(*this), 0, 0, Area.right, Area.bottom, TRUE);
  const int N = static_cast<int>(Items_.size());
  if (N == 0) return;
  // Below the caption line the items share the height evenly, one column.
  HDC Dc = GetDC(Window);
  HGDIOBJ Old = SelectObject(Dc, forms::FontOf(Font_, Scaled(Font_.Height)));
  TEXTMETRICW Metrics{};
  GetTextMetricsW(Dc, &Metrics);
  SelectObject(Dc, Old);
  ReleaseDC(Window, Dc);
  const int TextHeight = static_cast<int>(Metrics.tmHeight);
  const int Room = Area.bottom - TextHeight - Scaled(5);
  const int Each = std::max(1, Room / N);
  const int TopMargin = TextHeight + Scaled(1) + (Room - Each * N) / 2;
  const int Inset = Scaled(8);
  for (int I = 0; I < N; ++I)
    MoveWindow(ItemWindow(*this, I), Inset, TopMargin + I * Each,
               std::max(1, static_cast<int>(Area.right) - Inset - Scaled(2)), Each, TRUE);
}

void TRadioGroup::ApplyColor() {
  TControl::ApplyColor();
  RedrawWindow(forms::HwndOf(*this), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TRadioGroup::ApplyFont() {
  HFONT Font = forms::FontOf(Font_, Scaled(Font_.Height));
  SendMessageW(FrameWindow(*this), WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
  for (int I = 0; HWND Item = ItemWindow(*this, I); ++I)
    SendMessageW(Item, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
  ApplyBounds();  // the rows of the items depend on the caption's height
}

bool TRadioGroup::TakeFocus() {
  HWND Window = forms::HwndOf(*this);
  if (!IsWindowVisible(Window) || !IsWindowEnabled(Window) || Items_.empty()) return false;
  HWND Item = ItemWindow(*this, std::max(0, ItemIndex()));
  SetFocus(Item);
  return GetFocus() == Item;
}
