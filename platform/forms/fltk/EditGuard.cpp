// The edit box's paste and the memory checks before its edits, copies and cuts:
// FLTK's input neither checks its reallocations nor survives a copy that
// cannot get its memory, so neither may reach it.
#include "platform/forms/fltk/EditGuard.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/forms/fltk/EditInput.h"
#include "platform/forms/fltk/Internal.h"
#include "platform/forms/PasteText.h"
#include "platform/forms/x11/X11Clipboard.h"

namespace forms {

namespace {

// Called through a pointer that may change, so that no compiler drops the
// allocation whose result it does not use.
void* (*volatile Allocate)(size_t) = std::malloc;

std::string_view Selected(const Fl_Input& Input) {
  const int B = std::min(Input.position(), Input.mark()), E = std::max(Input.position(), Input.mark());
  return {Input.value() + B, static_cast<size_t>(E - B)};
}

// Whether a key changes the text through FLTK's own editing, past
// TEditInput::Replace and the history, which check their memory themselves:
// the deletion of a word and FLTK's control keys that edit.
bool EditsPastReplace(int Key, int State) {
  if ((State & (FL_CTRL | FL_META)) == 0) return false;
  return Key == FL_BackSpace || Key == FL_Delete ||
         (Key < 128 && std::string_view("dkuw").find(static_cast<char>(Key)) != std::string_view::npos);
}

int Paste(TEditInput& Input) {
  std::string_view Text;
  std::string Repaired;
  if (!PastedLine(Text, Repaired)) return 1;
  // FLTK takes a text of length 0 for one that ends at its first zero byte.
  if (Text.empty()) return Input.HasSelection() ? Input.Replace(Input.position(), Input.mark(), nullptr, 0) : 1;
  return Input.Replace(Input.position(), Input.mark(), Text.data(), static_cast<int>(Text.size()));
}

}  // namespace

bool PastedLine(std::string_view& Text, std::string& Storage) {
  Text = FirstLine({Fl::event_text(), static_cast<size_t>(std::max(0, Fl::event_length()))});
  try {
    if (!ValidUtf8(Text)) Storage = RepairedUtf8(Text), Text = Storage;
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return false;
  }
  return true;
}

bool EditMemoryThere(const Fl_Input& Input, size_t Inserted, size_t Removed) {
  const auto Size = static_cast<size_t>(Input.size());
  void* Buffer = Allocate(2 * (Size + Inserted) + 64);
  void* Undo = Buffer != nullptr ? Allocate(2 * Removed + 64) : nullptr;
  std::free(Buffer);
  std::free(Undo);
  return Undo != nullptr;
}

bool CopySelection(const Fl_Input& Input, int Clipboard) {
  try {
    CopyText({Selected(Input)}, Clipboard);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void ShowOutOfMemory() {
  Guarded(nullptr, [] { throw EOutOfMemory(); });
}

bool GuardEdit(TEditInput& Input, int Event, int& Result) {
  if (Event == FL_PASTE) {
    if (Input.readonly()) return false;
    Result = Paste(Input);
    return true;
  }
  // FLTK puts a selection dragged or made by a double or triple click on the
  // primary selection (not on a middle button's release, which pastes it),
  // and would fail there: the selection goes instead.
  const bool FltkCopies = Fl::event_button() != FL_MIDDLE_MOUSE && (!Fl::event_is_click() || Fl::event_clicks() != 0);
  if (Event == FL_RELEASE && FltkCopies && Input.HasSelection() && !CopySelection(Input, 0)) {
    Input.position(Input.position());
    return false;
  }
  if (Event != FL_KEYBOARD || Input.readonly()) return false;
  const int Key = Fl::event_key(), State = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
  const auto Removed = static_cast<size_t>(std::abs(Input.position() - Input.mark()));
  if (EditsPastReplace(Key, State) &&
      !EditMemoryThere(Input, static_cast<size_t>(std::max(0, Fl::event_length())), Removed)) {
    ShowOutOfMemory();
    Result = 1;
    return true;
  }
  return false;
}

}  // namespace forms
