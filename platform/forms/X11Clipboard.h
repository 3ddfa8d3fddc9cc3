// The clipboard and the primary selection spoken over X11 past FLTK 1.3; with
// X11.cpp and X11Drawing.cpp the only files that include X11 or FLTK's private
// symbols. Each part works around a fault of FLTK 1.3 and can go with it:
// - its reader uses another program's replies unchecked: a TARGETS list in
//   8-bit items is read as atoms past its end (a crash), STRING (Latin-1) is
//   passed on as UTF-8, and its reader of the incremental transfer (INCR)
//   writes through a null buffer; a slow sender would hold the event loop;
// - it serves a selection in one property change, which the server refuses
//   beyond its largest request: large texts must go by INCR;
// - its copy frees the old buffer before it allocates the new one, so that a
//   copy without memory throws through the toolkit and leaves a freed buffer.
#pragma once

#include <initializer_list>
#include <string_view>

namespace forms {

// Installs, once, the reader and the server of text selections: a paste
// reaches its widget (as FL_PASTE, like FLTK's) as valid UTF-8 of exactly the
// length received, or not at all; a transfer that stalls is dropped whole.
void TakeOverSelections();

// Puts the pieces, one after another, on the clipboard (Clipboard 1) or the
// primary selection (0). Throws std::bad_alloc when the memory for it cannot
// be had; the selection is then as it was.
void CopyText(std::initializer_list<std::string_view> Pieces, int Clipboard);

}  // namespace forms
