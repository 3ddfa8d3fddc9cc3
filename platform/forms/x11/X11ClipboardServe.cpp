// This program's selections served over X11: texts in one reply, large ones
// incrementally (INCR), MULTIPLE and TIMESTAMP as a clipboard manager may ask
// them, and the copy onto a selection that leaves it as it was when memory
// fails (see X11Clipboard.h for the FLTK faults each part avoids). Every
// transfer reads its text through a source, a piece at a time: a copy of the
// box's string, or a source of the box's own that is never made whole.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/forms/x11/X11Clipboard.h"
#include "platform/forms/x11/X11ClipboardAtoms.h"

// FLTK's own record of the selections and the window it owns them from:
// exported by the library but not declared in its headers.
extern char* fl_selection_buffer[2];
extern int fl_selection_length[2];
extern int fl_selection_buffer_length[2];
extern const char* fl_selection_type[2];
extern char fl_i_own_selection[2];
extern Window fl_message_window;

namespace forms {

namespace {

// When this program took each selection, for TIMESTAMP.
Time Taken[2] = {CurrentTime, CurrentTime};
// Counts the texts put on each selection, so that a transfer knows its text.
unsigned long Generation[2] = {0, 0};

// The source of selection Index when one was put on it (CopySource), else null.
std::shared_ptr<const TSelectionSource> Sources[2];

// The bytes of one piece of a transfer, and the most that goes in one reply
// from a source of its own.
constexpr size_t PieceBytes = size_t{1} << 20;

// A string as a source: a copy the transfers share.
class TStringSource final : public TSelectionSource {
 public:
  explicit TStringSource(std::string Text) : Text_(std::move(Text)) {}
  size_t Size() const override { return Text_.size(); }
  void Read(size_t From, size_t Length, char* Out) const override { Text_.copy(Out, Length, From); }

 private:
  std::string Text_;
};

// A large text being served to another program by INCR.
struct TServing {
  ::Window Requestor;
  Atom Property, Type;
  // One source for every transfer of the same text in the same form: which
  // selection, which of its texts, and whether in Latin-1.
  std::shared_ptr<const TSelectionSource> Text;
  int Index;
  unsigned long Generation;
  const char* Source;
  bool Convert;  // UTF-8 read, Latin-1 sent, a piece at a time
  size_t Read = 0;  // bytes read from the source
  size_t Sent = 0;
  bool Ended = false;  // the closing empty piece is out
  TClock::time_point Last = TClock::now();
};
std::list<TServing> Served;

// Transfers in flight at once: a new one beyond them is refused, so that
// requests nobody reads cannot hold the program's memory.
constexpr size_t MostServed = 8;

// The requestors this program listens on for a transfer, and the event mask
// each had from this program before (another program's window is asked for
// its property changes, and given back what it had).
struct TListened {
  ::Window Window;
  long Mask;
};
std::vector<TListened> Listened;

// Whether a window is one of this program's own (made on its connection):
// its event mask is never changed on another program's request.
bool OwnWindow(::Window W) {
  // Xlib's record of the connection names its resource base and mask
  // private3 and private4 (resource_base and resource_mask in Xlibint.h).
  const auto* D = reinterpret_cast<_XPrivDisplay>(fl_display);
  return (W & ~D->private4) == D->private3;
}

bool ListenedTo(::Window W) {
  return std::any_of(Served.begin(), Served.end(), [W](const TServing& S) { return S.Requestor == W; });
}

// Asks for the property changes of another program's window; false when it
// is gone.
bool Listen(::Window W) {
  if (ListenedTo(W)) return true;
  XWindowAttributes A{};
  if (XGetWindowAttributes(fl_display, W, &A) == 0) return false;
  Listened.push_back({W, A.your_event_mask});
  if ((A.your_event_mask & PropertyChangeMask) == 0) XSelectInput(fl_display, W, A.your_event_mask | PropertyChangeMask);
  return true;
}

// Gives a window the mask it had once its last transfer is over.
void StopListening(::Window W) {
  if (ListenedTo(W)) return;
  const auto L = std::find_if(Listened.begin(), Listened.end(), [W](const TListened& O) { return O.Window == W; });
  if (L == Listened.end()) return;
  if ((L->Mask & PropertyChangeMask) == 0) XSelectInput(fl_display, W, L->Mask);
  Listened.erase(L);
}

void EndServing(std::list<TServing>::iterator S) {
  const ::Window W = S->Requestor;
  Served.erase(S);
  StopListening(W);
}

// Drops transfers whose receiver stopped asking; runs while any is in flight.
void Watch(void*) {
  const auto Now = TClock::now();
  for (auto S = Served.begin(); S != Served.end();) {
    const auto Next = std::next(S);
    if (Now - S->Last > 2 * Patience) EndServing(S);
    S = Next;
  }
  if (!Served.empty()) Fl::repeat_timeout(0.25, Watch, nullptr);
}

// Text without what Latin-1 cannot say: each such character becomes '?'.
std::string Latin1FromUtf8(std::string_view Text);

// The length of Text without a character cut short at its end.
size_t WholeCharacters(std::string_view Text) {
  for (size_t Back = 1; Back <= std::min<size_t>(3, Text.size()); ++Back) {
    const auto C = static_cast<unsigned char>(Text[Text.size() - Back]);
    if ((C & 0xC0) == 0x80) continue;
    const size_t Length = C < 0x80 ? 1 : C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : C >= 0xC0 ? 2 : 1;
    return Length > Back ? Text.size() - Back : Text.size();
  }
  return Text.size();
}

// The next piece of a large text served by INCR; after the last, an empty one.
// False when its memory cannot be had (the transfer is then dropped).
bool SendPiece(TServing& S) {
  std::string Piece;
  try {
    Piece.resize(std::min(S.Text->Size() - S.Read, PieceBytes));
    S.Text->Read(S.Read, Piece.size(), Piece.data());
    if (S.Convert) {
      // A character cut at the piece's end goes with the next piece.
      if (S.Read + Piece.size() < S.Text->Size()) Piece.resize(std::max<size_t>(1, WholeCharacters(Piece)));
      S.Read += Piece.size();
      Piece = Latin1FromUtf8(Piece);
    } else {
      S.Read += Piece.size();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  XChangeProperty(fl_display, S.Requestor, S.Property, S.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Piece.data()), static_cast<int>(Piece.size()));
  S.Sent += Piece.size();
  S.Ended = Piece.empty();
  S.Last = TClock::now();
  return true;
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

// The source of the text of selection Index in the form of Type that a transfer
// in flight holds already; null when none does.
std::shared_ptr<const TSelectionSource> HeldText(int Index, Atom Type) {
  for (const TServing& S : Served)
    if (S.Index == Index && S.Generation == Generation[Index] && S.Source == fl_selection_buffer[Index] &&
        (S.Type == XA_STRING) == (Type == XA_STRING))
      return S.Text;
  return nullptr;
}

// Puts the text of selection Index on the requestor's property as Target;
// false when the target is not one served, its memory cannot be had, or a
// transfer by INCR cannot be (too many in flight, the requestor one of this
// program's windows or gone).
bool ServeText(::Window Requestor, Atom Property, Atom Target, int Index) {
  const Atom Type = Target == XA_STRING || Target == Atoms().PlainUtf8 ? Target : Atoms().Utf8;
  const std::string_view Text(fl_selection_buffer[Index], static_cast<size_t>(fl_selection_length[Index]));
  const std::shared_ptr<const TSelectionSource>& Own = Sources[Index];
  // A source of the box's own is converted to Latin-1 a piece at a time as it
  // is sent; the box's string, once, as before.
  const bool Convert = Own && Type == XA_STRING;
  try {
    std::shared_ptr<const TSelectionSource> Held = HeldText(Index, Type);
    if (Own) {
      if (!Held) Held = Own;
      if (Held->Size() <= PieceBytes) {
        std::string Data(Held->Size(), '\0');
        Held->Read(0, Data.size(), Data.data());
        if (Convert) Data = Latin1FromUtf8(Data);
        XChangeProperty(fl_display, Requestor, Property, Type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Data.data()), static_cast<int>(Data.size()));
        return true;
      }
    } else {
      const bool MakeLatin1 = !Held && Type == XA_STRING;
      std::string Latin1;
      if (MakeLatin1) Latin1 = Latin1FromUtf8(Text);
      const std::string_view Data = MakeLatin1 ? std::string_view(Latin1) : Text;
      if (!Held && Data.size() <= LargestDirect()) {
        XChangeProperty(fl_display, Requestor, Property, Type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Data.data()), static_cast<int>(Data.size()));
        return true;
      }
      // The text may change while it is served: the transfers keep their own
      // (the Latin-1 text is that already).
      if (!Held && Served.size() < MostServed && !OwnWindow(Requestor))
        Held = std::make_shared<const TStringSource>(MakeLatin1 ? std::move(Latin1) : std::string(Text));
    }
    if (!Held || Served.size() >= MostServed || OwnWindow(Requestor)) return false;
    if (!Listen(Requestor)) return false;
    Served.push_back({Requestor, Property, Type, std::move(Held), Index, Generation[Index], fl_selection_buffer[Index],
                      Convert});
  } catch (const std::bad_alloc&) {
    return false;  // the other program gets nothing rather than a part
  }
  // The size of a source's text before it is made Latin-1: more than what is
  // sent, which the receiver reads to its empty last piece all the same.
  const long Size = static_cast<long>(Served.back().Text->Size());
  XChangeProperty(fl_display, Requestor, Property, Atoms().Incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&Size), 1);
  if (!Fl::has_timeout(Watch, nullptr)) Fl::add_timeout(0.25, Watch, nullptr);
  return true;
}

// One target of selection Index onto the requestor's property; false when it
// is refused.
bool Serve(::Window Requestor, Atom Property, Atom Target, int Index) {
  if (Target == Atoms().Targets) {
    const long List[] = {static_cast<long>(Atoms().Targets),   static_cast<long>(Atoms().Multiple),
                         static_cast<long>(Atoms().Timestamp), static_cast<long>(Atoms().Utf8),
                         static_cast<long>(Atoms().PlainUtf8), static_cast<long>(XA_STRING),
                         static_cast<long>(Atoms().Text)};
    XChangeProperty(fl_display, Requestor, Property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(List), static_cast<int>(std::size(List)));
    return true;
  }
  if (Target == Atoms().Timestamp) {
    const long When = static_cast<long>(Taken[Index]);
    XChangeProperty(fl_display, Requestor, Property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&When), 1);
    return true;
  }
  if (IsTextType(Target) || Target == Atoms().Text) return ServeText(Requestor, Property, Target, Index);
  return false;
}

// MULTIPLE: the requestor's property holds pairs of a target and a property;
// each is served in turn, and a refused one has its property set to None.
bool ServeMultiple(::Window Requestor, Atom Property, int Index) {
  if (Property == None) return false;
  std::vector<Atom> Pairs = ReadAtoms(Requestor, Property, {Atoms().AtomPair, XA_ATOM}, 2 * 64, false);
  if (Pairs.empty() || Pairs.size() % 2 != 0) return false;
  for (size_t I = 0; I < Pairs.size(); I += 2)
    if (Pairs[I] == Atoms().Multiple || Pairs[I + 1] == None ||
        !Serve(Requestor, Pairs[I + 1], Pairs[I], Index))
      Pairs[I + 1] = None;
  std::vector<long> Items(Pairs.begin(), Pairs.end());
  XChangeProperty(fl_display, Requestor, Property, Atoms().AtomPair, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Items.data()), static_cast<int>(Items.size()));
  return true;
}

void OnSelectionRequest(const XSelectionRequestEvent& R, int Index) {
  XEvent Reply{};
  Reply.xselection = {SelectionNotify, 0, True, fl_display, R.requestor, R.selection, R.target, None, R.time};
  // A requestor of before ICCCM names no property: the target's name serves.
  const Atom Property = R.property == None ? R.target : R.property;
  const bool Done = R.target == Atoms().Multiple ? ServeMultiple(R.requestor, R.property, Index)
                                                 : Serve(R.requestor, Property, R.target, Index);
  if (Done) Reply.xselection.property = Property;
  XSendEvent(fl_display, R.requestor, False, 0, &Reply);
}

// The next piece of a transfer its receiver has taken; true when the event was one.
bool OnPropertyDeleted(const XPropertyEvent& P) {
  for (auto S = Served.begin(); S != Served.end(); ++S)
    if (P.window == S->Requestor && P.atom == S->Property) {
      if (P.state != PropertyDelete) return true;
      if (S->Ended || !SendPiece(*S)) EndServing(S);  // others may still be served to the same window
      return true;
    }
  return false;
}

int OnEvent(void* Event, void*) { return ServeSelectionEvent(*static_cast<const XEvent*>(Event)) ? 1 : 0; }

}  // namespace

bool ServeSelectionEvent(const XEvent& E) {
  if (E.type == SelectionRequest) {
    const int Index = SelectionIndex(E.xselectionrequest.selection);
    if (Index < 0 || fl_i_own_selection[Index] == 0 || fl_selection_type[Index] != Fl::clipboard_plain_text)
      return false;  // FLTK's (drag and drop) or nothing to give
    OnSelectionRequest(E.xselectionrequest, Index);
    return true;
  }
  return E.type == PropertyNotify && OnPropertyDeleted(E.xproperty);
}

void ServeSelections() {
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
  Sources[Clipboard] = nullptr;
  ++Generation[Clipboard];
  Taken[Clipboard] = fl_event_time;
  ServeSelections();
  XSetSelectionOwner(fl_display, Clipboard != 0 ? Atoms().Clipboard : XA_PRIMARY, fl_message_window, fl_event_time);
}

void CopySource(std::shared_ptr<const TSelectionSource> Source, int Clipboard) {
  // FLTK's record of the selection says it is this program's, with no text of its own.
  CopyText({}, Clipboard);
  Sources[Clipboard] = std::move(Source);
}

bool SourceOnSelection(int Index) { return fl_i_own_selection[Index] != 0 && Sources[Index] != nullptr; }

void PasteSelection(Fl_Widget& Widget, int Clipboard) {
  if (!SourceOnSelection(Clipboard)) return Fl::paste(Widget, Clipboard);
  // Read a piece at a time up to the first line break, which ends what a
  // one-line box takes.
  const std::shared_ptr<const TSelectionSource> Source = Sources[Clipboard];
  std::string Text;
  for (size_t At = 0; At < Source->Size();) {
    const size_t Piece = std::min(Source->Size() - At, PieceBytes);
    Text.resize(At + Piece);
    Source->Read(At, Piece, Text.data() + At);
    const size_t Break = Text.find_first_of("\r\n", At);
    if (Break != std::string::npos) {
      Text.resize(Break);
      break;
    }
    At += Piece;
  }
  Fl::e_text = Text.data();
  Fl::e_length = static_cast<int>(std::min<size_t>(Text.size(), INT_MAX));
  Widget.handle(FL_PASTE);
}

bool ClipboardOwnedHere() {
  return fl_display != nullptr && fl_i_own_selection[1] != 0 && fl_message_window != 0 &&
         XGetSelectionOwner(fl_display, Atoms().Clipboard) == fl_message_window;
}

}  // namespace forms
