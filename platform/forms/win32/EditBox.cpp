// The edit box's own editing on top of the system's EDIT: every change a key,
// the mouse or the box's context menu makes is recorded in the shared history
// (UTF-16 units held as byte pairs), Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and the Undo
// of the system's menu (shown by the box itself) go through it, a paste takes
// the clipboard's first line, and an edit that cannot have its memory is
// refused with "Out of memory." and the text kept.

#include <algorithm>
#include <new>
#include <string>

#include "platform/forms/EditHistory.h"
#include "platform/forms/PasteText.h"
#include "platform/forms/win32/Win32.h"

namespace forms {

extern bool Busy;

namespace {

constexpr UINT_PTR SubclassId = 1;
// Where a box keeps its state for ForgetHistory.
constexpr const wchar_t* StateProperty = L"niz.EditState";

struct TEditState {
  TEdit* Edit;
  TEditHistory History;
  bool Replaying = false;  // the history itself changes the text
};

std::wstring TextOf(HWND Window) {
  const int Length = GetWindowTextLengthW(Window);
  std::wstring Text(static_cast<size_t>(std::max(Length, 0)) + 1, L'\0');
  const int Got = Length > 0 ? GetWindowTextW(Window, Text.data(), Length + 1) : 0;
  Text.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
  return Text;
}

std::string Bytes(std::wstring_view Units) {
  return std::string(reinterpret_cast<const char*>(Units.data()), Units.size() * sizeof(wchar_t));
}

// The EDIT's text as the history sees it: two bytes a unit.
class TEditWindowText final : public TEditText {
 public:
  TEditWindowText(HWND Window, TEditState& State) : Window_(Window), State_(State) {}
  size_t Size() const override { return static_cast<size_t>(GetWindowTextLengthW(Window_)) * sizeof(wchar_t); }
  std::string Slice(size_t Position, size_t Length) const override {
    const std::wstring Text = TextOf(Window_);
    return Bytes(std::wstring_view(Text).substr(Position / 2, Length / 2));
  }
  void Put(size_t Position, size_t Length, std::string_view Text, size_t From, size_t To) override {
    std::wstring Units(Text.size() / 2, L'\0');
    std::copy(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Units.size() * 2),
              reinterpret_cast<char*>(Units.data()));
    State_.Replaying = true;
    SendMessageW(Window_, EM_SETSEL, Position / 2, (Position + Length) / 2);
    SendMessageW(Window_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Units.c_str()));
    SendMessageW(Window_, EM_SETSEL, From / 2, To / 2);
    SendMessageW(Window_, EM_SCROLLCARET, 0, 0);
    State_.Replaying = false;
  }

 private:
  HWND Window_;
  TEditState& State_;
};

// Runs the EDIT's own handling of a message that may change the text and
// records what it changed. Without the memory for the record the change is
// refused before it is made.
LRESULT Recorded(TEditState& State, HWND Window, UINT Message, WPARAM W, LPARAM L, TEditKind Kind) {
  std::wstring Before;
  try {
    Before = TextOf(Window);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(State.Edit);
    return 0;
  }
  const LRESULT Result = DefSubclassProc(Window, Message, W, L);
  try {
    const std::wstring After = TextOf(Window);
    const size_t Common = std::min(Before.size(), After.size());
    size_t Prefix = 0;
    while (Prefix < Common && Before[Prefix] == After[Prefix]) ++Prefix;
    size_t Suffix = 0;
    while (Suffix < Common - Prefix && Before[Before.size() - 1 - Suffix] == After[After.size() - 1 - Suffix]) ++Suffix;
    State.History.Record(Prefix * 2, Bytes(std::wstring_view(Before).substr(Prefix, Before.size() - Prefix - Suffix)),
                         (After.size() - Prefix - Suffix) * 2, Kind);
  } catch (const std::bad_alloc&) {
    State.History.Clear();  // the change is made; the history cannot say how
  }
  return Result;
}

void Replay(TEditState& State, HWND Window, bool Undo) {
  TEditWindowText Text(Window, State);
  try {
    if (Undo) State.History.Undo(Text);
    else State.History.Redo(Text);
  } catch (const std::bad_alloc&) {
    State.Replaying = false;
    ReportOutOfMemory(State.Edit);
  }
}

void Paste(TEditState& State, HWND Window) {
  std::u16string Line;
  try {
    Line = ClipboardFirstLine(Window);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(State.Edit);
    return;
  }
  DWORD From = 0, To = 0;
  SendMessageW(Window, EM_GETSEL, reinterpret_cast<WPARAM>(&From), reinterpret_cast<LPARAM>(&To));
  const size_t Kept = static_cast<size_t>(GetWindowTextLengthW(Window)) - (To - From);
  if (Line.size() > MaxEditUnits - Kept) {
    ReportOutOfMemory(State.Edit);
    return;
  }
  // wchar_t is char16_t's twin on Windows: the units go as they are.
  Recorded(State, Window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Line.c_str()), TEditKind::Other);
  State.History.Seal();
}

void ShowEditMenu(TEditState& State, HWND Window, LPARAM At) {
  DWORD From = 0, To = 0;
  SendMessageW(Window, EM_GETSEL, reinterpret_cast<WPARAM>(&From), reinterpret_cast<LPARAM>(&To));
  const DWORD Length = static_cast<DWORD>(GetWindowTextLengthW(Window));
  TEditMenuState Can;
  Can.ReadOnly = (GetWindowLongW(Window, GWL_STYLE) & ES_READONLY) != 0;
  Can.Undo = State.History.CanUndo();
  Can.Selected = From != To;
  Can.SelectAll = Length > 0 && !(From == 0 && To == Length);
  const UINT Command = TrackEditMenu(Window, At, Can);
  State.History.Seal();
  if (Command == EM_SETSEL) SendMessageW(Window, EM_SETSEL, 0, -1);
  else if (Command != 0) SendMessageW(Window, Command, 0, 0);
}

LRESULT CALLBACK EditProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR, DWORD_PTR Data) {
  auto& State = *reinterpret_cast<TEditState*>(Data);
  const bool Shift = GetKeyState(VK_SHIFT) < 0, Control = GetKeyState(VK_CONTROL) < 0;
  switch (Message) {
    case WM_CHAR:
      switch (W) {
        case 0x01: SendMessageW(Window, EM_SETSEL, 0, -1); return 0;    // Ctrl+A
        case 0x03: break;                                                // Ctrl+C: the EDIT copies
        case 0x16: SendMessageW(Window, WM_PASTE, 0, 0); return 0;      // Ctrl+V
        case 0x18: SendMessageW(Window, WM_CUT, 0, 0); return 0;        // Ctrl+X
        case 0x1A: Replay(State, Window, !Shift); return 0;             // Ctrl+Z, Ctrl+Shift+Z
        case 0x19: Replay(State, Window, false); return 0;              // Ctrl+Y
        case 0x08: return Recorded(State, Window, Message, W, L, TEditKind::BackDelete);
        case 0x7F: return Recorded(State, Window, Message, W, L, TEditKind::Other);  // Ctrl+Backspace
        default:
          if (W < 0x20) return 0;  // no other control character goes into a line
          return Recorded(State, Window, Message, W, L, TEditKind::Typing);
      }
      break;
    case WM_KEYDOWN:
      if (W == VK_DELETE && Shift) return SendMessageW(Window, WM_CUT, 0, 0);
      if (W == VK_INSERT && Shift) return SendMessageW(Window, WM_PASTE, 0, 0);
      if (W == VK_INSERT && Control) return SendMessageW(Window, WM_COPY, 0, 0);
      if (W == VK_DELETE) return Recorded(State, Window, Message, W, L, TEditKind::ForwardDelete);
      if (W == VK_LEFT || W == VK_RIGHT || W == VK_HOME || W == VK_END || W == VK_UP || W == VK_DOWN)
        State.History.Seal();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      State.History.Seal();
      break;
    // What an input method puts in goes past WM_CHAR.
    case WM_IME_CHAR:
      return Recorded(State, Window, Message, W, L, TEditKind::Typing);
    case WM_IME_COMPOSITION:
      if ((L & GCS_RESULTSTR) != 0) return Recorded(State, Window, Message, W, L, TEditKind::Other);
      break;
    case WM_PASTE:
      Paste(State, Window);
      return 0;
    case WM_CUT:
    case WM_CLEAR: {
      const LRESULT Result = Recorded(State, Window, Message, W, L, TEditKind::Other);
      State.History.Seal();
      return Result;
    }
    case EM_REPLACESEL:
      if (State.Replaying) break;
      return Recorded(State, Window, Message, W, L, TEditKind::Other);
    case WM_SETTEXT:
      State.History.Clear();  // a text set anew has nothing to go back to
      break;
    case WM_UNDO:
    case EM_UNDO:
      Replay(State, Window, true);
      return TRUE;
    case EM_CANUNDO:
      return State.History.CanUndo() ? TRUE : FALSE;
    case WM_SETCURSOR:
      if (Busy) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CONTEXTMENU:
      ShowEditMenu(State, Window, L);
      return 0;
    case WM_GETOBJECT:
      if (const LRESULT Object = AccessibleObject(Window, W, L)) return Object;
      break;
    case WM_NCDESTROY:
      ForgetAccessibleName(Window);
      RemoveWindowSubclass(Window, EditProc, SubclassId);
      RemovePropW(Window, StateProperty);
      delete &State;
      break;
  }
  return DefSubclassProc(Window, Message, W, L);
}

}  // namespace

void ReportOutOfMemory(TEdit* Edit) {
  Guarded(Edit, [] { throw EOutOfMemory(); });
}

void TakeOverEditing(TEdit& Edit) {
  auto* State = new TEditState{&Edit, {}};
  if (!SetWindowSubclass(HwndOf(Edit), EditProc, SubclassId, reinterpret_cast<DWORD_PTR>(State))) {
    delete State;
    throw EOutOfMemory();
  }
  SetPropW(HwndOf(Edit), StateProperty, State);
}

void ForgetHistory(TEdit& Edit) noexcept {
  if (auto* State = static_cast<TEditState*>(GetPropW(HwndOf(Edit), StateProperty))) State->History.Clear();
}

}  // namespace forms
