// The edit box's own paste, copy and cut, and the memory check before an edit.
#pragma once

class Fl_Input;

namespace forms {

// What the edit box does before FLTK's input sees an event: a paste is cut to
// its first line and made valid UTF-8; a copy and a cut go through CopyText;
// an edit goes ahead only when the memory FLTK may take for it is there, else
// "Out of memory." shows and the text stays as it was. True when the event
// was handled here; Result is then what handle() returns.
bool GuardEdit(Fl_Input& Input, int Event, int& Result);

}  // namespace forms
