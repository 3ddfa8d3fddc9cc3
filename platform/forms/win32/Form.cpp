// TForm: a window of the program's own class that holds the controls: its
// place and size, colours, the dialog keys, the focus it keeps while another
// window is active, and its scaling when it meets another density.
#include <algorithm>

#include "platform/forms/win32/Win32.h"

namespace forms {
extern bool Busy;
}  // namespace forms

// What the window's procedure does with the form's own state.
struct TFormDriver {
  static void Rescale(TForm& Form, int Ppi) {
    Form.PixelsPerInch_ = Ppi;
    Form.ScreenPpi_ = Ppi;
    for (TControl* C : Form.Controls_) C->SetDensity(Ppi, Form.DesignPpi_);
  }
  static LRESULT Handle(TForm& Form, HWND Window, UINT Message, WPARAM W, LPARAM L);
  static HWND& SavedFocus(TForm& Form);
};

namespace {

// The focus each form had when it was last active (one form in this program).
HWND FocusBeforeDeactivation = nullptr;

}  // namespace

HWND& TFormDriver::SavedFocus(TForm&) { return FocusBeforeDeactivation; }

LRESULT TFormDriver::Handle(TForm& Form, HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_COMMAND:
      if (HIWORD(W) == BN_CLICKED)
        if (auto* Button = dynamic_cast<TButton*>(forms::ControlOf(reinterpret_cast<HWND>(L)))) Button->Click();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return forms::ControlColors(Window, reinterpret_cast<HDC>(W), reinterpret_cast<HWND>(L));
    case WM_ERASEBKGND: {
      RECT Area;
      GetClientRect(Window, &Area);
      FillRect(reinterpret_cast<HDC>(W), &Area, forms::BrushOf(Form.Color()));
      return 1;
    }
    case WM_ACTIVATE:
      // The focus comes back where it was when the user returns (from the
      // error box, or another program).
      if (LOWORD(W) == WA_INACTIVE) {
        HWND Focus = GetFocus();
        if (Focus != nullptr && IsChild(Window, Focus)) SavedFocus(Form) = Focus;
      } else if (HWND Saved = SavedFocus(Form); Saved != nullptr && IsWindow(Saved) && IsChild(Window, Saved)) {
        SetFocus(Saved);
        return 0;
      } else if (Form.ActiveControl() == nullptr) {
        Form.SelectNext(true);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      Rescale(Form, HIWORD(W));
      const auto* Suggested = reinterpret_cast<const RECT*>(L);
      SetWindowPos(Window, nullptr, Suggested->left, Suggested->top, Suggested->right - Suggested->left,
                   Suggested->bottom - Suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETCURSOR:
      if (forms::Busy) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // Hidden, not destroyed: the form is freed with its owner. The loop
      // wakes to see it gone.
      ShowWindow(Window, SW_HIDE);
      PostMessageW(nullptr, WM_NULL, 0, 0);
      return 0;
  }
  return DefWindowProcW(Window, Message, W, L);
}

namespace forms {

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  if (auto* Form = dynamic_cast<TForm*>(ControlOf(Window))) {
    LRESULT Result = 0;
    Guarded(Form, [&] { Result = TFormDriver::Handle(*Form, Window, Message, W, L); });
    return Result;
  }
  return DefWindowProcW(Window, Message, W, L);
}

bool DialogKey(const MSG& Message) {
  if (Message.message != WM_KEYDOWN) return false;
  HWND Root = GetAncestor(Message.hwnd, GA_ROOT);
  auto* Form = dynamic_cast<TForm*>(ControlOf(Root));
  if (Form == nullptr) return false;
  const bool Shift = GetKeyState(VK_SHIFT) < 0;
  const bool Other = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
  const auto ShowFocus = [Root] { SendMessageW(Root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0); };
  const WPARAM Key = Message.wParam;
  if (Key == VK_TAB && !Other) {
    Guarded(Form, [&] { Form->SelectNext(!Shift); });
    ShowFocus();
    return true;
  }
  // Enter is the focused control's: a button is pressed, as Space does.
  if (Key == VK_RETURN && !Other) {
    Guarded(Form, [&] {
      if (TControl* Focused = Form->ActiveControl()) Focused->EnterPressed();
    });
    return true;
  }
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
    HWND Focus = GetFocus();
    // Arrows move among a group's items, wrapping round, and check the one they reach.
    if (auto* Group = dynamic_cast<TRadioGroup*>(ControlOf(GetParent(Focus)))) {
      const int N = static_cast<int>(Group->Items().size());
      const int At = GetDlgCtrlID(Focus) - 1;
      if (N > 0 && At >= 0 && At < N) {
        const int To = (At + ((Key == VK_DOWN || Key == VK_RIGHT) ? 1 : N - 1)) % N;
        Group->SetItemIndex(To);
        SetFocus(GetDlgItem(GetParent(Focus), To + 1));
      }
      ShowFocus();
      return true;
    }
    // Never from control to control: only an edit box's caret moves.
    return dynamic_cast<TEdit*>(ControlOf(Focus)) == nullptr;
  }
  return false;
}

}  // namespace forms

using forms::HwndOf;

TForm::TForm(TComponent* Owner) : TControl(Owner) {
  HWND Window = CreateWindowExW(0, forms::FormClassName(), L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (Window == nullptr) throw EOutOfMemory();
  forms::Attach(Window, this);
  Handle_ = Window;
  Width_ = 1, Height_ = 1;
}

TForm::~TForm() {
  // The controls go before the window that holds theirs.
  DestroyComponents();
  Controls_.clear();
}

void TForm::ApplyBounds() {
  // The position is on the screen and stays as designed; the outer size scales.
  SetWindowPos(HwndOf(*this), nullptr, Left_, Top_, std::max(1, Scaled(Width_)), std::max(1, Scaled(Height_)),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ApplyColor() {
  TControl::ApplyColor();
  PassColorToControls();
}

void TForm::ApplyFont() {
  for (TControl* C : Controls_) C->SetFont(Font_);
}

void TForm::InsertControl(TControl* Control) {
  Controls_.push_back(Control);
  HWND Child = HwndOf(*Control);
  SetParent(Child, HwndOf(*this));
  // Each control lies above those before it in the description.
  SetWindowPos(Child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::FitFrame(void*) {}

void TForm::Show() {
  HWND Window = HwndOf(*this);
  const bool First = !IsWindowVisible(Window);
  if (First) {
    forms::NameEditBoxes(*this);
    // The window's monitor may have another density than the system's.
    const int Ppi = forms::WindowDensity(Window);
    if (Ppi != PixelsPerInch_) {
      TFormDriver::Rescale(*this, Ppi);
      ApplyBounds();
    }
  }
  ShowWindow(Window, SW_SHOW);
  SetForegroundWindow(Window);
  if (ActiveControl() == nullptr) SelectNext(true);
  UpdateWindow(Window);
}

void TForm::Close() { SendMessageW(HwndOf(*this), WM_CLOSE, 0, 0); }

bool TForm::Visible() const { return IsWindowVisible(HwndOf(*this)) != 0; }

TControl* TForm::ActiveControl() const {
  HWND Focus = GetFocus();
  if (Focus == nullptr) return nullptr;
  for (TControl* C : Controls_) {
    HWND Window = HwndOf(*C);
    if (Window == Focus || IsChild(Window, Focus)) return C;
  }
  return nullptr;
}
