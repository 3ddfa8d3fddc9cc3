// The clipboard and the primary selection spoken over X11 past FLTK 1.3
// (X11ClipboardRead.cpp reads, X11ClipboardServe.cpp serves). Each part works
// around a fault of FLTK 1.3 and can go with it:
// - its reader uses another program's replies unchecked: a TARGETS list in
//   8-bit items is read as atoms past its end (a crash), STRING (Latin-1) is
//   passed on as UTF-8, and its reader of the incremental transfer (INCR)
//   writes through a null buffer; a slow sender would hold the event loop;
//   it reads any SelectionNotify that comes, forged ones and drops' too, the
//   same unchecked way;
// - Fl::clipboard_contains() waits for the owner inside XNextEvent and throws
//   away up to twenty other events meanwhile: a slow owner freezes the window;
// - it serves a selection in one property change, which the server refuses
//   beyond its largest request: large texts must go by INCR; and it knows
//   neither MULTIPLE nor TIMESTAMP, which a clipboard manager may ask for
//   (served here from one copy of the text for all requests, a few transfers
//   at a time, never listening on a window of this program's own);
// - its copy frees the old buffer before it allocates the new one, so that a
//   copy without memory throws through the toolkit and leaves a freed buffer.
#pragma once

#include <functional>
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

// Whether this program owns the clipboard and serves it.
bool ClipboardOwnedHere();

// Asks the clipboard's owner which forms it offers and returns at once; Answer
// is called from the event loop with whether one of them is text (at once, with
// false, when nobody owns the clipboard). A newer question replaces an older
// one; an empty Answer forgets it.
void AskClipboardHasText(std::function<void(bool HasText)> Answer);

}  // namespace forms
