// What the clipboard's reader and server share: the atoms they speak, the
// clock of their patience, and the checked reading of a list of atoms.
#pragma once

#include <FL/x.H>
#include <X11/Xatom.h>

#include <chrono>
#include <initializer_list>
#include <vector>

namespace forms {

using TClock = std::chrono::steady_clock;

// A transfer that gets no piece for this long is dropped.
constexpr auto Patience = std::chrono::seconds(5);

struct TAtoms {
  Atom Clipboard, Targets, Incr, Utf8, PlainUtf8, Text, Multiple, AtomPair, Timestamp;
};
inline const TAtoms& Atoms() {
  static const TAtoms A{XInternAtom(fl_display, "CLIPBOARD", False),
                        XInternAtom(fl_display, "TARGETS", False),
                        XInternAtom(fl_display, "INCR", False),
                        XInternAtom(fl_display, "UTF8_STRING", False),
                        XInternAtom(fl_display, "text/plain;charset=utf-8", False),
                        XInternAtom(fl_display, "TEXT", False),
                        XInternAtom(fl_display, "MULTIPLE", False),
                        XInternAtom(fl_display, "ATOM_PAIR", False),
                        XInternAtom(fl_display, "TIMESTAMP", False)};
  return A;
}

// 0 for the primary selection, 1 for the clipboard, -1 for any other.
inline int SelectionIndex(Atom Selection) {
  return Selection == XA_PRIMARY ? 0 : Selection == Atoms().Clipboard ? 1 : -1;
}
inline bool IsUtf8Type(Atom Type) { return Type == Atoms().Utf8 || Type == Atoms().PlainUtf8; }
inline bool IsTextType(Atom Type) { return IsUtf8Type(Type) || Type == XA_STRING; }

// The atoms of a property whose type is one of Types (a list of 32-bit items,
// as another program's reply must be), at most Most of them; empty when it is
// of another type or format. Delete takes the property away as it is read.
std::vector<Atom> ReadAtoms(::Window W, Atom Property, std::initializer_list<Atom> Types, long Most, bool Delete);

// Installs, once, the server of this program's selections (X11ClipboardServe.cpp).
void ServeSelections();
// What the server does with one event: true when it was a request for a
// selection served here, or a step of a transfer in flight.
bool ServeSelectionEvent(const XEvent& Event);

}  // namespace forms
