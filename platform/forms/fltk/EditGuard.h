// The edit box's paste and the memory checks before its edits, copies and cuts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class Fl_Input;

namespace forms {

class TEditInput;

// What the edit box does before its input sees an event: a paste is cut to its
// first line, made valid UTF-8 and put in through TEditInput::Replace (which,
// like the history's undo and redo, checks the memory of each edit); a key
// that FLTK's input edits with itself goes ahead only when the memory it may
// take is there, else "Out of memory." shows and the text stays as it was.
// True when the event was handled here; Result is then what handle() returns.
bool GuardEdit(TEditInput& Input, int Event, int& Result);

// What an FL_PASTE event brings into a box: its first line, made valid UTF-8
// in Storage when it is not; false ("Out of memory." shown) when that cannot be had.
bool PastedLine(std::string_view& Text, std::string& Storage);

// Whether the memory FLTK's input may take for replacing Removed bytes by
// Inserted ones is there: its buffer grown to twice the new length, and its
// record for undoing grown to twice the removed text.
bool EditMemoryThere(const Fl_Input& Input, size_t Inserted, size_t Removed);

// Puts the input's selection on the clipboard (Clipboard 1) or the primary
// selection (0); false, the selection as it was, when its memory cannot be had.
bool CopySelection(const Fl_Input& Input, int Clipboard);

// Shows "Out of memory." in the error box.
void ShowOutOfMemory();

}  // namespace forms
