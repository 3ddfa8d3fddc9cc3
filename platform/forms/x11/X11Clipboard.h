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

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

class Fl_Widget;

namespace forms {

// Installs, once, the reader and the server of text selections: a paste
// reaches its widget (as FL_PASTE, like FLTK's) as valid UTF-8 of exactly the
// length received, or not at all; a transfer that stalls is dropped whole.
void TakeOverSelections();

// Puts the pieces, one after another, on the clipboard (Clipboard 1) or the
// primary selection (0). Throws std::bad_alloc when the memory for it cannot
// be had; the selection is then as it was.
void CopyText(std::initializer_list<std::string_view> Pieces, int Clipboard);

// A text served in pieces, read on request, for a copy that is never made
// whole: its length in bytes and its bytes from an offset. It does not change
// once it is on a selection. Read may throw std::bad_alloc.
class TSelectionSource {
 public:
  virtual ~TSelectionSource() = default;
  virtual size_t Size() const = 0;
  virtual void Read(size_t From, size_t Length, char* Out) const = 0;
};

// Puts Source on the clipboard (1) or the primary selection (0): other
// programs get it a piece at a time (INCR beyond a piece), from the source
// itself; the transfers share it. std::bad_alloc as CopyText.
void CopySource(std::shared_ptr<const TSelectionSource> Source, int Clipboard);

// A paste into Widget from the clipboard (1) or the primary selection (0), as
// Fl::paste does it; a source of this program's own on it reaches the widget
// (FL_PASTE) up to its first line break, all a one-line box takes. Throws
// std::bad_alloc, the widget told nothing, when that cannot be had.
void PasteSelection(Fl_Widget& Widget, int Clipboard);
// Whether a source of this program's own is on selection Index.
bool SourceOnSelection(int Index);

// Whether this program owns the clipboard and serves it.
bool ClipboardOwnedHere();

// Asks the clipboard's owner which forms it offers and returns at once; Answer
// is called from the event loop with whether one of them is text (at once, with
// false, when nobody owns the clipboard). A newer question replaces an older
// one; an empty Answer forgets it.
void AskClipboardHasText(std::function<void(bool HasText)> Answer);

}  // namespace forms
