// The edit box's own paste, copy and cut, and the memory check before an edit:
// FLTK's input neither checks its reallocations nor survives a copy that
// cannot get its memory, so neither may reach it.
#include "platform/forms/EditGuard.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/forms/Internal.h"
#include "platform/forms/PasteText.h"
#include "platform/forms/X11Clipboard.h"

namespace forms {

namespace {

// Called through a pointer that may change, so that no compiler drops the
// allocation whose result it does not use.
void* (*volatile Allocate)(size_t) = std::malloc;

// Whether the memory FLTK's input may take for an edit that inserts Inserted
// bytes is there: its buffer grown to twice the new length, and its record
// for undoing grown to twice the removed selection.
bool CanEdit(const Fl_Input& Input, size_t Inserted) {
  const auto Size = static_cast<size_t>(Input.size());
  const auto Removed = static_cast<size_t>(std::abs(Input.position() - Input.mark()));
  void* Buffer = Allocate(2 * (Size + Inserted) + 64);
  void* Undo = Buffer != nullptr ? Allocate(2 * Removed + 64) : nullptr;
  std::free(Buffer);
  std::free(Undo);
  return Undo != nullptr;
}

void ShowOutOfMemory() {
  Guarded(nullptr, [] { throw EOutOfMemory(); });
}

std::string_view Selected(const Fl_Input& Input) {
  const int B = std::min(Input.position(), Input.mark()), E = std::max(Input.position(), Input.mark());
  return {Input.value() + B, static_cast<size_t>(E - B)};
}

// Puts the selection on a selection of the window system; false (the box as
// it was) when its memory cannot be had.
bool CopySelection(const Fl_Input& Input, int Clipboard) {
  try {
    CopyText({Selected(Input)}, Clipboard);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Whether a key changes the text: a character typed, a deletion, undoing.
bool Edits(int Key, int State) {
  if ((State & (FL_CTRL | FL_META)) != 0) return std::string_view("dhkuwyz").find(static_cast<char>(Key)) != std::string_view::npos && Key < 128;
  if (Key == FL_BackSpace || Key == FL_Delete) return true;
  const auto First = static_cast<unsigned char>(Fl::event_length() > 0 ? Fl::event_text()[0] : 0);
  return First >= 0x20 && First != 0x7F;
}

int Paste(Fl_Input& Input) {
  std::string_view Text = FirstLine({Fl::event_text(), static_cast<size_t>(std::max(0, Fl::event_length()))});
  std::string Repaired;
  try {
    if (!ValidUtf8(Text)) Repaired = RepairedUtf8(Text), Text = Repaired;
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return 1;
  }
  if (!CanEdit(Input, Text.size())) {
    ShowOutOfMemory();
    return 1;
  }
  // FLTK takes a text of length 0 for one that ends at its first zero byte.
  if (Text.empty()) return Input.position() == Input.mark() ? 1 : Input.replace(Input.position(), Input.mark(), nullptr, 0);
  return Input.replace(Input.position(), Input.mark(), Text.data(), static_cast<int>(Text.size()));
}

}  // namespace

bool GuardEdit(Fl_Input& Input, int Event, int& Result) {
  if (Event == FL_PASTE) {
    if (Input.readonly()) return false;
    Result = Paste(Input);
    return true;
  }
  if (Event == FL_RELEASE && Input.position() != Input.mark() && !CopySelection(Input, 0)) {
    // FLTK puts a selection made with the mouse on the primary selection, and
    // would fail there: the selection goes instead.
    Input.position(Input.position());
    return false;
  }
  if (Event != FL_KEYBOARD) return false;
  const int Key = Fl::event_key(), State = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
  const bool Copy = (Key == 'c' || Key == FL_Insert) && State == FL_CTRL;
  const bool Cut = (Key == 'x' && State == FL_CTRL) || (Key == FL_Delete && State == FL_SHIFT);
  if ((Copy || Cut) && Input.position() != Input.mark()) {
    if (Cut && Input.readonly()) return false;
    if ((Cut && !CanEdit(Input, 0)) || !CopySelection(Input, 1)) {
      ShowOutOfMemory();
    } else if (Cut) {
      Input.cut();
    }
    Result = 1;
    return true;
  }
  if (!Input.readonly() && Edits(Key, State) && !CanEdit(Input, static_cast<size_t>(std::max(0, Fl::event_length())))) {
    ShowOutOfMemory();
    Result = 1;
    return true;
  }
  return false;
}

}  // namespace forms
