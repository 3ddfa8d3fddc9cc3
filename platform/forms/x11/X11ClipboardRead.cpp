// The selections read over X11: pastes read and checked, small or incremental,
// without holding the event loop, and the question whether the clipboard holds
// text (see X11Clipboard.h for the FLTK faults each part avoids).
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/forms/fltk/Internal.h"
#include "platform/forms/PasteText.h"
#include "platform/forms/x11/X11Clipboard.h"
#include "platform/forms/x11/X11ClipboardAtoms.h"
#include "platform/rtl/MemoryManager.h"

// The widget a paste is for, and the atoms of drag and drop: FLTK's own
// records, exported by the library but not declared in its headers.
extern Fl_Widget* fl_selection_requestor;
extern Atom fl_XdndDrop, fl_XdndSelection, fl_XdndFinished;

namespace forms {

std::vector<Atom> ReadAtoms(::Window W, Atom Property, std::initializer_list<Atom> Types, long Most, bool Delete) {
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Got = XGetWindowProperty(fl_display, W, Property, 0, Most, Delete ? True : False, AnyPropertyType,
                                      &Type, &Format, &Count, &After, &Data) == Success;
  std::unique_ptr<unsigned char, int (*)(void*)> Held(Data, XFree);
  std::vector<Atom> List;
  if (!Got || Data == nullptr || Format != 32 || std::find(Types.begin(), Types.end(), Type) == Types.end())
    return List;
  const auto* Items = reinterpret_cast<const long*>(Data);  // Xlib gives 32-bit items as longs
  List.reserve(std::min<unsigned long>(Count, static_cast<unsigned long>(Most)));
  for (unsigned long I = 0; I < Count && I < static_cast<unsigned long>(Most); ++I)
    List.push_back(static_cast<Atom>(Items[I]));
  return List;
}

namespace {

// A transfer that has not finished within Patience plus the time its bytes
// take at the slowest useful rate is dropped.
constexpr double SlowestBytesPerSecond = 64 * 1024;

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

// The paste being read: one at a time, as FLTK asks for one at a time. A drop
// is read the same way, from the property FLTK asked it on, and told done.
struct TPaste {
  explicit TPaste(Fl_Widget* W) : Receiver(W) {}
  Fl_Widget_Tracker Receiver;
  ::Window Window = 0;
  Atom Selection = None, Property = None, Asked = None, Type = None;
  ::Window DropSource = 0;  // a drop's: told when it is done
  bool Incremental = false;
  std::string Bytes;
  TClock::time_point Start = TClock::now(), Last = Start;
};
std::unique_ptr<TPaste> Paste;

// The question whether the clipboard holds text, asked from a window of its
// own, so that no answer meant for a paste is taken.
struct TQuestion {
  ::Window Requestor = 0;
  Atom Property = None;
  std::function<void(bool)> Answer;
};
TQuestion Question;

void ReportOutOfMemory(void*) {
  Guarded(nullptr, [] { throw EOutOfMemory(); });
}

// The drop that the window accepted and FLTK asked the source for: its
// source, to be told when it is done, and the window it was dropped on.
struct TDrop {
  ::Window Source = 0, Target = 0;
};
TDrop Dropped;

// Tells a drag's source that its drop is done (as FLTK's own reader does).
void FinishDrop(::Window Source, ::Window Target) {
  if (Source == 0) return;
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = Source;
  E.xclient.message_type = fl_XdndFinished;
  E.xclient.format = 32;
  E.xclient.data.l[0] = static_cast<long>(Target);
  XSendEvent(fl_display, Source, False, 0, &E);
}

// Ends the paste in flight, its property taken away.
void EndPaste() {
  if (Paste == nullptr) return;
  if (Paste->Window != 0) XDeleteProperty(fl_display, Paste->Window, Paste->Property);
  FinishDrop(Paste->DropSource, Paste->Window);
  Paste.reset();
}

// Drops a paste that has stalled; runs while one is in flight.
void Watch(void*) {
  if (Paste == nullptr) return;
  const auto Now = TClock::now();
  const auto Allowed = Patience + std::chrono::duration_cast<TClock::duration>(
                                      std::chrono::duration<double>(Paste->Bytes.size() / SlowestBytesPerSecond));
  if (Now - Paste->Last > Patience || Now - Paste->Start > Allowed) EndPaste();
  else Fl::repeat_timeout(0.25, Watch, nullptr);
}

// Gives the received text to its widget as FLTK gives a paste.
void Deliver() {
  std::unique_ptr<TPaste> Done = std::move(Paste);
  FinishDrop(Done->DropSource, Done->Window);
  Fl_Widget* Receiver = Done->Receiver.widget();
  if (Receiver == nullptr || Done->Bytes.empty() || Done->Bytes.size() > static_cast<size_t>(INT_MAX)) return;
  std::string Text = std::move(Done->Bytes);
  Done.reset();
  const int Old = Fl::e_number;
  Fl::e_text = const_cast<char*>(Text.data());
  Fl::e_length = static_cast<int>(Text.size());
  Fl::e_clipboard_type = Fl::clipboard_plain_text;
  Receiver->handle(Fl::e_number = FL_PASTE);
  Fl::e_number = Old;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  // The received text, and the smaller buffers it grew through, are now
  // free storage that nothing of the same size will reuse soon: the box holds
  // its own copy. Handed back, rather than kept as freed arrays are.
  const bool Large = Text.size() >= LargeTransient;
  std::string().swap(Text);
  if (Large) ReleaseFreedStorage();
}

// The paste's bytes as UTF-8, then to the widget.
void Finish() {
  std::string& Bytes = Paste->Bytes;
  if (Paste->Type == XA_STRING) Bytes = Utf8FromLatin1(Bytes);
  else if (!ValidUtf8(Bytes)) Bytes = RepairedUtf8(Bytes);
  Deliver();
}

// The rank of a text type among those a paste asks for; 9 for any other.
int TextRank(Atom T) {
  return T == Atoms().Utf8 ? 0 : T == Atoms().PlainUtf8 ? 1 : T == XA_STRING ? 2 : T == Atoms().Text ? 3 : 9;
}

// The targets of a TARGETS reply, taken away as they are read.
std::vector<Atom> TargetsOf(const XSelectionEvent& E) {
  if (E.property == None) return {};
  return ReadAtoms(E.requestor, E.property, {XA_ATOM, Atoms().Targets}, 4096, true);
}

// The best text type of a TARGETS reply, or UTF8_STRING when the reply is not
// a list of atoms.
Atom ChooseTarget(const XSelectionEvent& E) {
  Atom Best = Atoms().Utf8;
  int Rank = 9;
  for (const Atom T : TargetsOf(E))
    if (TextRank(T) < Rank) Rank = TextRank(T), Best = T;
  return Best;
}

void Ask(Atom Target, const XSelectionEvent& E) {
  Paste->Asked = Target;
  Paste->Property = Paste->Selection;
  Paste->Start = Paste->Last = TClock::now();
  XConvertSelection(fl_display, Paste->Selection, Target, Paste->Selection, Paste->Window, E.time);
  if (!Fl::has_timeout(Watch, nullptr)) Fl::add_timeout(0.25, Watch, nullptr);
}

// The reply to the text asked for: whole, or the start of an incremental one.
void OnText(const XSelectionEvent& E) {
  if (E.property == None) {  // refused: Latin-1 is the last thing a paste asks for
    if (Paste->DropSource == 0 && Paste->Asked != XA_STRING) Ask(XA_STRING, E);
    else EndPaste();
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
  else EndPaste();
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
  OnText(E);
}

// The answer to a drop: FLTK asked for its text on XA_SECONDARY of the window
// dropped on, for the widget under the pointer.
void OnDropped(const XSelectionEvent& E) {
  const TDrop D = std::exchange(Dropped, TDrop{});
  if (fl_selection_requestor == nullptr || (E.property != XA_SECONDARY && E.property != None)) {
    FinishDrop(D.Source, D.Target);
    return;
  }
  EndPaste();  // one at a time: the drop replaces a paste still in flight
  Paste = std::make_unique<TPaste>(fl_selection_requestor);
  Paste->Window = E.requestor;
  Paste->Selection = E.selection;
  Paste->Property = XA_SECONDARY;
  Paste->Asked = E.target;
  Paste->DropSource = D.Source;
  if (!Fl::has_timeout(Watch, nullptr)) Fl::add_timeout(0.25, Watch, nullptr);
  OnText(E);
}

// A piece of an incremental paste; an empty one ends it.
void OnPiece(const XPropertyEvent& E) {
  const THeader H = PeekProperty(E.window, E.atom);
  if (Paste->Type == None) Paste->Type = H.Type;
  const size_t Before = Paste->Bytes.size();
  const bool Read = H.Type == Paste->Type && IsTextType(H.Type) &&
                    AppendProperty(E.window, E.atom, H.Type, Paste->Bytes, INT_MAX);
  XDeleteProperty(fl_display, E.window, E.atom);  // asks for the next piece
  if (!Read) return EndPaste();
  if (Paste->Bytes.size() == Before) return Finish();
  Paste->Last = TClock::now();
}

// The owner's answer to the question: whether one of its targets is text.
void OnAnswer(const XSelectionEvent& E) {
  bool Text = false;
  if (E.property != None) {
    static const Atom Compound = XInternAtom(fl_display, "COMPOUND_TEXT", False);
    static const Atom Plain = XInternAtom(fl_display, "text/plain", False);
    for (const Atom T : ReadAtoms(Question.Requestor, E.property, {XA_ATOM, Atoms().Targets}, 4096, true))
      Text = Text || TextRank(T) < 9 || T == Compound || T == Plain;
  }
  if (auto Answer = std::exchange(Question.Answer, nullptr)) Answer(Text);
}

int OnEvent(void* Event, void*) {
  const XEvent& E = *static_cast<const XEvent*>(Event);
  try {
    if (E.type == ClientMessage && E.xclient.message_type == fl_XdndDrop && fl_find(E.xclient.window) != nullptr) {
      Dropped = {static_cast<::Window>(E.xclient.data.l[0]), E.xclient.window};
      return 0;  // FLTK asks the window whether it takes the drop, and the source for its text
    }
    if (E.type == SelectionNotify) {
      const XSelectionEvent& S = E.xselection;
      if (Question.Requestor != 0 && S.requestor == Question.Requestor) OnAnswer(S);
      else if (S.selection == fl_XdndSelection && Dropped.Target != 0 && S.requestor == Dropped.Target) OnDropped(S);
      else if (SelectionIndex(S.selection) >= 0 && fl_find(S.requestor) != nullptr) OnSelectionNotify(S);
      // Any other is an answer to nothing asked here, or forged: none reaches
      // FLTK's own reader, which would use it unchecked.
      return 1;
    }
    if (E.type == PropertyNotify && Paste != nullptr && Paste->Incremental && E.xproperty.window == Paste->Window &&
        E.xproperty.atom == Paste->Property) {
      if (E.xproperty.state == PropertyNewValue) OnPiece(E.xproperty);
      return 1;
    }
  } catch (const std::bad_alloc&) {
    EndPaste();
    Fl::add_timeout(0.0, ReportOutOfMemory, nullptr);
    return 1;
  }
  return 0;
}

}  // namespace

void TakeOverSelections() {
  static const bool Installed = (Fl::add_system_handler(OnEvent, nullptr), ServeSelections(), true);
  (void)Installed;
}

void AskClipboardHasText(std::function<void(bool HasText)> Answer) {
  Question.Answer = std::move(Answer);
  if (!Question.Answer) return;
  fl_open_display();
  TakeOverSelections();
  if (Question.Requestor == 0) {
    Question.Requestor = XCreateSimpleWindow(fl_display, RootWindow(fl_display, fl_screen), 0, 0, 1, 1, 0, 0, 0);
    Question.Property = XInternAtom(fl_display, "NIZ_CLIPBOARD_TARGETS", False);
  }
  if (XGetSelectionOwner(fl_display, Atoms().Clipboard) == None) {
    std::exchange(Question.Answer, nullptr)(false);
    return;
  }
  XDeleteProperty(fl_display, Question.Requestor, Question.Property);
  XConvertSelection(fl_display, Atoms().Clipboard, Atoms().Targets, Question.Property, Question.Requestor,
                    fl_event_time);
  XFlush(fl_display);
}

}  // namespace forms
