// The clipboard and the primary selection over X11: pastes read and checked,
// small or incremental, without holding the event loop; texts served, large
// ones incrementally (see X11Clipboard.h for the FLTK faults each part avoids).
#include "platform/forms/X11Clipboard.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <string>

#include "platform/forms/Internal.h"
#include "platform/forms/PasteText.h"

// FLTK's own record of the selections and of the widget a paste is for:
// exported by the library but not declared in its headers.
extern Fl_Widget* fl_selection_requestor;
extern char* fl_selection_buffer[2];
extern int fl_selection_length[2];
extern int fl_selection_buffer_length[2];
extern const char* fl_selection_type[2];
extern char fl_i_own_selection[2];
extern Window fl_message_window;

namespace forms {

namespace {

using TClock = std::chrono::steady_clock;

// A transfer that gets no piece for this long is dropped; so is one that has
// not finished within it plus the time its bytes take at the slowest useful rate.
constexpr auto Patience = std::chrono::seconds(5);
constexpr double SlowestBytesPerSecond = 64 * 1024;

struct TAtoms {
  Atom Clipboard, Targets, Incr, Utf8, PlainUtf8, Text;
};
const TAtoms& Atoms() {
  static const TAtoms A{XInternAtom(fl_display, "CLIPBOARD", False), XInternAtom(fl_display, "TARGETS", False),
                        XInternAtom(fl_display, "INCR", False), XInternAtom(fl_display, "UTF8_STRING", False),
                        XInternAtom(fl_display, "text/plain;charset=utf-8", False),
                        XInternAtom(fl_display, "TEXT", False)};
  return A;
}

// 0 for the primary selection, 1 for the clipboard, -1 for any other.
int SelectionIndex(Atom Selection) {
  return Selection == XA_PRIMARY ? 0 : Selection == Atoms().Clipboard ? 1 : -1;
}
bool IsUtf8Type(Atom Type) { return Type == Atoms().Utf8 || Type == Atoms().PlainUtf8; }
bool IsTextType(Atom Type) { return IsUtf8Type(Type) || Type == XA_STRING; }

struct THeader {
  Atom Type = None;
  int Format = 0;
  unsigned long Items = 0, BytesAfter = 0;
  long First = 0;  // the first item, for a 32-bit property
};

// A property's type and size, and its first item when it has 32-bit items.
THeader PeekProperty(::Window W, Atom Property) {
  THeader H;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(fl_display, W, Property, 0, 1, False, AnyPropertyType, &H.Type, &H.Format, &H.Items,
                         &H.BytesAfter, &Data) != Success)
    H.Type = None;
  if (Data != nullptr && H.Type != None && H.Format == 32 && H.Items >= 1) H.First = reinterpret_cast<long*>(Data)[0];
  if (Data != nullptr) XFree(Data);
  return H;
}

// Appends a whole 8-bit property of type Type to Out, piece by piece; false
// when it is of another type or format, changes while read, or would make Out
// longer than Limit. Memory that cannot be had raises std::bad_alloc.
bool AppendProperty(::Window W, Atom Property, Atom Type, std::string& Out, size_t Limit) {
  constexpr long PieceItems = 1 << 18;  // 1 MiB a request
  for (long Offset = 0;;) {
    Atom Got = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(fl_display, W, Property, Offset, PieceItems, False, AnyPropertyType, &Got, &Format,
                           &Count, &After, &Data) != Success)
      return false;
    std::unique_ptr<unsigned char, int (*)(void*)> Held(Data, XFree);
    if (Got != Type || Format != 8 || Data == nullptr) return Got == Type && Format == 8 && Count == 0;
    if (Count > Limit - std::min(Limit, Out.size()) || After > Limit - Out.size() - Count) return false;
    if (Offset == 0 && After > 0) Out.reserve(Out.size() + Count + After);
    Out.append(reinterpret_cast<const char*>(Data), Count);
    if (After == 0) return true;
    if (Count % 4 != 0 || Count == 0) return false;  // a property that changes under the reader
    Offset += static_cast<long>(Count / 4);
  }
}

// The paste being read: one at a time, as FLTK asks for one at a time.
struct TPaste {
  explicit TPaste(Fl_Widget* W) : Receiver(W) {}
  Fl_Widget_Tracker Receiver;
  ::Window Window = 0;
  Atom Selection = None, Asked = None, Type = None;
  bool Incremental = false;
  std::string Bytes;
  TClock::time_point Start = TClock::now(), Last = Start;
};
std::unique_ptr<TPaste> Paste;

// A large text being served to another program by INCR.
struct TServing {
  ::Window Requestor;
  Atom Property, Type;
  std::shared_ptr<const std::string> Text;
  size_t Sent = 0;
  bool Ended = false;  // the closing empty piece is out
  TClock::time_point Last = TClock::now();
};
std::list<TServing> Served;

void ReportOutOfMemory(void*) {
  Guarded(nullptr, [] { throw EOutOfMemory(); });
}

void Watch(void*);
void WatchTransfers() {
  if (!Fl::has_timeout(Watch, nullptr)) Fl::add_timeout(0.25, Watch, nullptr);
}

void Drop() {
  if (Paste != nullptr && Paste->Window != 0) XDeleteProperty(fl_display, Paste->Window, Paste->Selection);
  Paste.reset();
}

// Gives the received text to its widget as FLTK gives a paste.
void Deliver() {
  std::unique_ptr<TPaste> Done = std::move(Paste);
  Fl_Widget* Receiver = Done->Receiver.widget();
  if (Receiver == nullptr || Done->Bytes.empty() || Done->Bytes.size() > static_cast<size_t>(INT_MAX)) return;
  const std::string Text = std::move(Done->Bytes);
  Done.reset();
  const int Old = Fl::e_number;
  Fl::e_text = const_cast<char*>(Text.data());
  Fl::e_length = static_cast<int>(Text.size());
  Fl::e_clipboard_type = Fl::clipboard_plain_text;
  Receiver->handle(Fl::e_number = FL_PASTE);
  Fl::e_number = Old;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
}

// The paste's bytes as UTF-8, then to the widget.
void Finish() {
  std::string& Bytes = Paste->Bytes;
  if (Paste->Type == XA_STRING) Bytes = Utf8FromLatin1(Bytes);
  else if (!ValidUtf8(Bytes)) Bytes = RepairedUtf8(Bytes);
  Deliver();
}

// The best text type among a TARGETS reply's, or UTF8_STRING when the reply is
// not a list of atoms.
Atom ChooseTarget(const XSelectionEvent& E) {
  Atom Best = Atoms().Utf8;
  if (E.property == None) return Best;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Got = XGetWindowProperty(fl_display, E.requestor, E.property, 0, 1024, True, AnyPropertyType, &Type,
                                      &Format, &Count, &After, &Data) == Success;
  std::unique_ptr<unsigned char, int (*)(void*)> Held(Data, XFree);
  if (!Got || Data == nullptr || Format != 32 || (Type != XA_ATOM && Type != Atoms().Targets)) return Best;
  const auto* List = reinterpret_cast<const long*>(Data);  // Xlib gives 32-bit items as longs
  int Rank = 9;
  for (unsigned long I = 0; I < Count; ++I) {
    const auto T = static_cast<Atom>(List[I]);
    const int R = T == Atoms().Utf8 ? 0 : T == Atoms().PlainUtf8 ? 1 : T == XA_STRING ? 2 : T == Atoms().Text ? 3 : 9;
    if (R < Rank) Rank = R, Best = T;
  }
  return Best;
}

void Ask(Atom Target, const XSelectionEvent& E) {
  Paste->Asked = Target;
  Paste->Start = Paste->Last = TClock::now();
  XConvertSelection(fl_display, Paste->Selection, Target, Paste->Selection, Paste->Window, E.time);
  WatchTransfers();
}

void OnSelectionNotify(const XSelectionEvent& E) {
  if (E.target == Atoms().Targets) {  // FLTK asked for the list of types
    if (fl_selection_requestor == nullptr) {
      if (E.property != None) XDeleteProperty(fl_display, E.requestor, E.property);
      return;
    }
    const Atom Target = ChooseTarget(E);
    Paste = std::make_unique<TPaste>(fl_selection_requestor);
    Paste->Window = E.requestor;
    Paste->Selection = E.selection;
    Ask(Target, E);
    return;
  }
  if (Paste == nullptr || E.target != Paste->Asked || E.selection != Paste->Selection ||
      E.requestor != Paste->Window || Paste->Incremental) {
    if (E.property != None) XDeleteProperty(fl_display, E.requestor, E.property);
    return;
  }
  if (E.property == None) {  // refused: Latin-1 is the last thing to ask for
    if (Paste->Asked != XA_STRING) Ask(XA_STRING, E);
    else Paste.reset();
    return;
  }
  const THeader H = PeekProperty(E.requestor, E.property);
  if (H.Type == Atoms().Incr) {
    Paste->Incremental = true;
    Paste->Last = TClock::now();
    if (H.Format == 32 && H.First > 0) {  // the size announced: room at once, if it can be had
      try {
        Paste->Bytes.reserve(std::min<size_t>(static_cast<unsigned long>(H.First), INT_MAX));
      } catch (const std::bad_alloc&) {
      }
    }
    XDeleteProperty(fl_display, E.requestor, E.property);  // asks for the first piece
    return;
  }
  Paste->Type = H.Type;
  const bool Read = IsTextType(H.Type) && AppendProperty(E.requestor, E.property, H.Type, Paste->Bytes, INT_MAX);
  XDeleteProperty(fl_display, E.requestor, E.property);
  if (Read) Finish();
  else Paste.reset();
}

// A piece of an incremental paste; an empty one ends it.
void OnPiece(const XPropertyEvent& E) {
  const THeader H = PeekProperty(E.window, E.atom);
  if (Paste->Type == None) Paste->Type = H.Type;
  const size_t Before = Paste->Bytes.size();
  const bool Read = H.Type == Paste->Type && IsTextType(H.Type) &&
                    AppendProperty(E.window, E.atom, H.Type, Paste->Bytes, INT_MAX);
  XDeleteProperty(fl_display, E.window, E.atom);  // asks for the next piece
  if (!Read) return Paste.reset();
  if (Paste->Bytes.size() == Before) return Finish();
  Paste->Last = TClock::now();
}

// The next piece of a large text served by INCR; after the last, an empty one.
void SendPiece(TServing& S) {
  const size_t Piece = std::min<size_t>(S.Text->size() - S.Sent, 1 << 20);
  XChangeProperty(fl_display, S.Requestor, S.Property, S.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(S.Text->data() + S.Sent), static_cast<int>(Piece));
  S.Sent += Piece;
  S.Ended = Piece == 0;
  S.Last = TClock::now();
}

// The largest text that goes in one property change, with room for the request.
size_t LargestDirect() {
  const long Units = XExtendedMaxRequestSize(fl_display) > 0 ? XExtendedMaxRequestSize(fl_display)
                                                             : XMaxRequestSize(fl_display);
  return static_cast<size_t>(Units) * 4 - 4096;
}

// Text without what Latin-1 cannot say: each such character becomes '?'.
std::string Latin1FromUtf8(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    const auto C = static_cast<unsigned char>(Text[I]);
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if ((C == 0xC2 || C == 0xC3) && I + 1 < Text.size()) {
      Out += static_cast<char>(((C & 0x03) << 6) | (static_cast<unsigned char>(Text[++I]) & 0x3F));
    } else if ((C & 0xC0) != 0x80) {
      Out += '?';
    }
  }
  return Out;
}

void OnSelectionRequest(const XSelectionRequestEvent& R, int Index) {
  XEvent Reply{};
  Reply.xselection = {SelectionNotify, 0, True, fl_display, R.requestor, R.selection, R.target, None, R.time};
  const Atom Property = R.property == None ? R.target : R.property;
  const std::string_view Text(fl_selection_buffer[Index], static_cast<size_t>(fl_selection_length[Index]));
  if (R.target == Atoms().Targets) {
    const Atom List[] = {Atoms().Targets, Atoms().Utf8, Atoms().PlainUtf8, XA_STRING, Atoms().Text};
    XChangeProperty(fl_display, R.requestor, Property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(List), static_cast<int>(std::size(List)));
    Reply.xselection.property = Property;
  } else if (IsTextType(R.target) || R.target == Atoms().Text) {
    const Atom Type = R.target == XA_STRING || R.target == Atoms().PlainUtf8 ? R.target : Atoms().Utf8;
    try {
      std::shared_ptr<const std::string> Held;
      if (Type == XA_STRING) Held = std::make_shared<const std::string>(Latin1FromUtf8(Text));
      const std::string_view Data = Held ? std::string_view(*Held) : Text;
      if (Data.size() <= LargestDirect()) {
        XChangeProperty(fl_display, R.requestor, Property, Type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Data.data()), static_cast<int>(Data.size()));
      } else {
        // The text may change while it is served: the transfer keeps its own.
        if (!Held) Held = std::make_shared<const std::string>(Text);
        Served.push_back({R.requestor, Property, Type, std::move(Held)});
        XSelectInput(fl_display, R.requestor, PropertyChangeMask);
        const long Size = static_cast<long>(Data.size());
        XChangeProperty(fl_display, R.requestor, Property, Atoms().Incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&Size), 1);
        WatchTransfers();
      }
      Reply.xselection.property = Property;
    } catch (const std::bad_alloc&) {
      // Refused: the other program gets nothing rather than a part.
    }
  }
  XSendEvent(fl_display, R.requestor, False, 0, &Reply);
}

// Drops what has stalled; runs while anything is in flight.
void Watch(void*) {
  const auto Now = TClock::now();
  if (Paste != nullptr) {
    const auto Allowed = Patience + std::chrono::duration_cast<TClock::duration>(
                                        std::chrono::duration<double>(Paste->Bytes.size() / SlowestBytesPerSecond));
    if (Now - Paste->Last > Patience || Now - Paste->Start > Allowed) Drop();
  }
  for (auto S = Served.begin(); S != Served.end();) {
    if (Now - S->Last > 2 * Patience) {
      XSelectInput(fl_display, S->Requestor, NoEventMask);
      S = Served.erase(S);
    } else {
      ++S;
    }
  }
  if (Paste != nullptr || !Served.empty()) Fl::repeat_timeout(0.25, Watch, nullptr);
}

int OnEvent(void* Event, void*) {
  const XEvent& E = *static_cast<const XEvent*>(Event);
  try {
    if (E.type == SelectionNotify && SelectionIndex(E.xselection.selection) >= 0 &&
        fl_find(E.xselection.requestor) != nullptr) {
      OnSelectionNotify(E.xselection);
      return 1;
    }
    if (E.type == SelectionRequest) {
      const int Index = SelectionIndex(E.xselectionrequest.selection);
      if (Index < 0 || fl_i_own_selection[Index] == 0 || fl_selection_type[Index] != Fl::clipboard_plain_text)
        return 0;  // FLTK's (drag and drop) or nothing to give
      OnSelectionRequest(E.xselectionrequest, Index);
      return 1;
    }
    if (E.type != PropertyNotify) return 0;
    const XPropertyEvent& P = E.xproperty;
    if (Paste != nullptr && Paste->Incremental && P.window == Paste->Window && P.atom == Paste->Selection) {
      if (P.state == PropertyNewValue) OnPiece(P);
      return 1;
    }
    for (auto S = Served.begin(); S != Served.end(); ++S)
      if (P.window == S->Requestor && P.atom == S->Property) {
        if (P.state != PropertyDelete) return 1;
        if (S->Ended) {
          XSelectInput(fl_display, S->Requestor, NoEventMask);
          Served.erase(S);
        } else {
          SendPiece(*S);
        }
        return 1;
      }
  } catch (const std::bad_alloc&) {
    Drop();
    Fl::add_timeout(0.0, ReportOutOfMemory, nullptr);
    return 1;
  }
  return 0;
}

}  // namespace

void TakeOverSelections() {
  static const bool Installed = (Fl::add_system_handler(OnEvent, nullptr), true);
  (void)Installed;
}

void CopyText(std::initializer_list<std::string_view> Pieces, int Clipboard) {
  size_t Length = 0;
  for (const std::string_view P : Pieces) Length += P.size();
  if (Length > static_cast<size_t>(INT_MAX) - 100) throw std::bad_alloc();
  const int Need = static_cast<int>(Length) + 1;
  char* Buffer = fl_selection_buffer[Clipboard];
  // A buffer much larger than the text is given back rather than kept.
  const bool Fresh = Buffer == nullptr || Need > fl_selection_buffer_length[Clipboard] ||
                     Need < fl_selection_buffer_length[Clipboard] / 2;
  if (Fresh) Buffer = new char[static_cast<size_t>(Need) + 99];  // the only step that can fail
  char* At = Buffer;
  for (const std::string_view P : Pieces) At = std::copy(P.begin(), P.end(), At);
  *At = '\0';
  if (Fresh) {
    delete[] fl_selection_buffer[Clipboard];
    fl_selection_buffer[Clipboard] = Buffer;
    fl_selection_buffer_length[Clipboard] = Need + 99;
  }
  fl_selection_length[Clipboard] = static_cast<int>(Length);
  fl_selection_type[Clipboard] = Fl::clipboard_plain_text;
  fl_i_own_selection[Clipboard] = 1;
  XSetSelectionOwner(fl_display, Clipboard != 0 ? Atoms().Clipboard : XA_PRIMARY, fl_message_window, fl_event_time);
}

}  // namespace forms
