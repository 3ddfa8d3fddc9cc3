// The module's events, listener and entry: focus, checked items, windows and
// text told to the bus; the listener the form library calls; the start.
#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>
#include <atk-bridge.h>
#include <atspi/atspi.h>

#include <algorithm>
#include <climits>

#include "platform/a11y/AccessibleNodes.h"
#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "platform/forms/Forms.h"
#include "platform/a11y/GLibLoop.h"

namespace Accessibility::detail {

// ---- events ----

void Signal(TNode& N, const char* Name) { g_signal_emit_by_name(N.Object, Name); }

void ChildrenChanged(TNode& Parent, TNode& Child, bool Added) {
  gint Index = 0;
  for (size_t I = 0; I < Parent.Children.size(); ++I)
    if (Parent.Children[I].get() == &Child) Index = static_cast<gint>(I);
  g_signal_emit_by_name(Parent.Object, Added ? "children-changed::add" : "children-changed::remove", Index,
                        Child.Object);
}

namespace {

// An event carries at most this much of the text it names; the whole is
// there to be read. A list of millions of elements stays out of the bus.
constexpr size_t EventTextBytes = 64 * 1024;

// Text told with a change: at most EventTextBytes of it, read from the box.
std::string EventText(const TTextBox& Box, uint64_t From, uint64_t To) {
  return ReadText(Box, From, To, EventTextBytes);
}

void TextSignal(TNode& N, bool Insert, bool ByProgram, uint64_t At, uint64_t Chars, std::string_view Text) {
  if (Chars == 0) return;
  std::string Shown(Text.substr(0, EventTextBytes));
  if (Shown.size() < Text.size()) Shown.resize(WholeCharacters(Shown));
  const char* Name = Insert ? (ByProgram ? "text-insert::system" : "text-insert")
                            : (ByProgram ? "text-remove::system" : "text-remove");
  g_signal_emit_by_name(N.Object, Name, static_cast<gint>(std::min<uint64_t>(At, INT_MAX)),
                        static_cast<gint>(std::min<uint64_t>(Chars, INT_MAX)), Shown.c_str());
}

// The caret and the selection, told when they moved. A box that has just
// gained the focus tells no selection: the focus tells it (a screen reader
// reads the box and its selection then), and a selection of a whole long list
// told again would make Orca compare every offset of it, for seconds.
void CaretMoved(TNode& N, bool TellSelection = true) {
  const TTextBox* Box = BoxOf(N);
  if (Box == nullptr) return;
  const uint64_t Caret = Box->Caret(), Mark = Box->Anchor();
  // The selection first, then the caret, in the order GTK tells them.
  if (TellSelection && (Caret != Mark || N.Caret != N.Mark) && (Caret != N.Caret || Mark != N.Mark))
    g_signal_emit_by_name(N.Object, "text-selection-changed");
  if (Caret != N.Caret)
    g_signal_emit_by_name(N.Object, "text-caret-moved", static_cast<gint>(std::min<uint64_t>(Box->CharOf(Caret), INT_MAX)));
  N.Caret = Caret;
  N.Mark = Mark;
}

// How far the new text of a box agrees with Old from the start, and from the
// end (not into the first Start bytes), read a chunk at a time.
constexpr size_t CompareChunk = 64 * 1024;
uint64_t SamePrefix(std::string_view Old, const TTextBox& Box, uint64_t Shorter) {
  std::string Chunk;
  for (uint64_t At = 0; At < Shorter;) {
    Chunk.resize(static_cast<size_t>(std::min<uint64_t>(CompareChunk, Shorter - At)));
    Box.Read(At, At + Chunk.size(), Chunk.data());
    for (size_t I = 0; I < Chunk.size(); ++I)
      if (Old[At + I] != Chunk[I]) return At + I;
    At += Chunk.size();
  }
  return Shorter;
}
uint64_t SameSuffix(std::string_view Old, const TTextBox& Box, uint64_t Most) {
  const uint64_t NewSize = Box.Length();
  std::string Chunk;
  for (uint64_t Same = 0; Same < Most;) {
    Chunk.resize(static_cast<size_t>(std::min<uint64_t>(CompareChunk, Most - Same)));
    // The chunk ends Same bytes before the end of the new text.
    Box.Read(NewSize - Same - Chunk.size(), NewSize - Same, Chunk.data());
    for (size_t I = 0; I < Chunk.size(); ++I)
      if (Old[Old.size() - 1 - Same - I] != Chunk[Chunk.size() - 1 - I]) return Same + I;
    Same += Chunk.size();
  }
  return Most;
}

bool ContinuesAt(const TTextBox& Box, uint64_t At) {
  char C = 0;
  Box.Read(At, At + 1, &C);
  return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

TNode* EditNode(TEdit& Edit) {
  TNode* Found = nullptr;
  if (App)
    Walk(*App, [&](TNode& N) {
      if (N.Kind == TNodeKind::Edit && N.Control == &Edit) Found = &N;
    });
  return Found;
}

// Focus, checked items, windows: compared once a round of FLTK's loop, so
// that no control has to tell them.
void Watch(void*) {
  if (Stopped || !App) return;
  const Fl_Widget* Focus = Fl::focus();
  const TNode* Arrived = nullptr;
  if (Focus != LastFocus) {
    TNode* Old = FindNode(LastFocus);
    TNode* New = FindNode(Focus);
    LastFocus = Focus;
    TNode* Window = nullptr;
    if (New != nullptr)
      for (Window = New; Window != nullptr && !IsWindow(*Window);) Window = Window->Parent;
    if (Window != nullptr && Window != LastWindow) {
      if (LastWindow != nullptr) {
        Signal(*LastWindow, "deactivate");
        atk_object_notify_state_change(LastWindow->Object, ATK_STATE_ACTIVE, FALSE);
      }
      LastWindow = Window;
      Signal(*Window, "activate");
      atk_object_notify_state_change(Window->Object, ATK_STATE_ACTIVE, TRUE);
    }
    if (Old != nullptr) atk_object_notify_state_change(Old->Object, ATK_STATE_FOCUSED, FALSE);
    if (New != nullptr) atk_object_notify_state_change(New->Object, ATK_STATE_FOCUSED, TRUE);
    Arrived = New;
  }
  WatchMenu();
  Walk(*App, [Arrived](TNode& N) {
    if (N.Kind == TNodeKind::RadioGroup && Alive(N)) {
      SyncItems(N);
      const int Now = CheckedItem(N);
      if (Now != N.Checked) {
        if (N.Checked >= 0 && static_cast<size_t>(N.Checked) < N.Children.size())
          atk_object_notify_state_change(N.Children[static_cast<size_t>(N.Checked)]->Object, ATK_STATE_CHECKED, FALSE);
        if (Now >= 0) atk_object_notify_state_change(N.Children[static_cast<size_t>(Now)]->Object, ATK_STATE_CHECKED, TRUE);
        N.Checked = Now;
      }
    } else if (N.Kind == TNodeKind::Edit && Alive(N)) {
      CaretMoved(N, &N != Arrived);
    } else if (N.Kind == TNodeKind::Form && Alive(N)) {
      const bool Shown = static_cast<Fl_Window*>(N.Control->Handle())->shown() != 0;
      if (Shown != N.Shown) {
        N.Shown = Shown;
        Signal(N, Shown ? "create" : "destroy");
        atk_object_notify_state_change(N.Object, ATK_STATE_SHOWING, Shown);
      }
    }
  });
}

// ---- the listener ----

// What a typed change may take away is saved before it: the whole of a text
// up to this size, otherwise the selection and this much around it.
constexpr size_t WholeCopyBytes = 1 << 20;
constexpr size_t ContextBytes = 4096;

class TLayer final : public TListener {
 public:
  void EditChanging(TEdit& Edit, bool Whole) override {
    TNode* N = EditNode(Edit);
    TTextBox* Box = N != nullptr && !Stopped ? BoxOf(*N) : nullptr;
    if (Box == nullptr) return;
    N->OldSize = Box->Length();
    N->OldChars = Box->Chars();
    N->OldPosition = Box->Caret();
    N->OldMark = Box->Anchor();
    N->HaveCapture = false;
    if (Whole) {
      // The program replaces all of it: told while the old text is still there.
      TextSignal(*N, false, true, 0, N->OldChars, EventText(*Box, 0, N->OldSize));
      return;
    }
    WidgetOf(*N)->clear_changed();
    const uint64_t From = std::min(N->OldPosition, N->OldMark);
    const uint64_t To = std::max(N->OldPosition, N->OldMark);
    if (N->OldSize <= WholeCopyBytes) {
      N->CapturedFrom = 0;
      N->Captured = ReadText(*Box, 0, N->OldSize, WholeCopyBytes);
      N->HaveCapture = true;
    } else if (To - From <= WholeCopyBytes) {
      N->CapturedFrom = From > ContextBytes ? From - ContextBytes : 0;
      N->Captured = ReadText(*Box, N->CapturedFrom, To + ContextBytes, WholeCopyBytes + 2 * ContextBytes);
      N->HaveCapture = true;
    }
  }

  void EditChanged(TEdit& Edit, bool Whole) override {
    TNode* N = EditNode(Edit);
    TTextBox* Box = N != nullptr && !Stopped ? BoxOf(*N) : nullptr;
    if (Box == nullptr) return;
    const uint64_t NewSize = Box->Length();
    if (Whole) {
      N->Index.Invalidate();
      TextSignal(*N, true, true, 0, Box->Chars(), EventText(*Box, 0, NewSize));
      CaretMoved(*N);
      return;
    }
    Fl_Widget* Widget = WidgetOf(*N);
    if (!Widget->changed()) return;
    Widget->clear_changed();
    // The changed bytes: [At, At + Removed) of the old text became
    // [At, At + Inserted) of the new one.
    uint64_t At = 0, Removed = N->OldSize, Inserted = NewSize;
    if (Known.Edit == &Edit && Known.At + Known.Removed <= N->OldSize &&
        N->OldSize - Known.Removed + Known.Inserted == NewSize) {
      At = Known.At, Removed = Known.Removed, Inserted = Known.Inserted;
    } else if (N->HaveCapture && N->CapturedFrom == 0 && N->Captured.size() == N->OldSize) {
      const std::string_view Old = N->Captured;
      const uint64_t Shorter = std::min<uint64_t>(Old.size(), NewSize);
      At = SamePrefix(Old, *Box, Shorter);
      uint64_t Same = SameSuffix(Old, *Box, Shorter - At);
      // Keep whole characters on both sides of the change.
      while (At > 0 && At < NewSize && ContinuesAt(*Box, At)) --At;
      while (Same > 0 && ContinuesAt(*Box, NewSize - Same)) --Same;
      Removed = Old.size() - At - Same;
      Inserted = NewSize - At - Same;
    } else {
      // A long text: the change starts where the caret or the selection was
      // or now is, and ends at the new caret.
      const uint64_t Lo = std::min({N->OldPosition, N->OldMark, Box->Caret(), Box->Anchor()});
      const uint64_t Hi = std::max(Box->Caret(), Box->Anchor());
      const long long Grown = static_cast<long long>(NewSize) - static_cast<long long>(N->OldSize);
      const long long Gone = static_cast<long long>(Hi - Lo) - Grown;
      if (Hi >= Lo && Gone >= 0 && Lo + static_cast<uint64_t>(Gone) <= N->OldSize) {
        At = Lo, Inserted = Hi - Lo, Removed = static_cast<uint64_t>(Gone);
      }
    }
    std::string_view Lost;
    if (N->HaveCapture && At >= N->CapturedFrom && At + Removed <= N->CapturedFrom + N->Captured.size())
      Lost = std::string_view(N->Captured).substr(At - N->CapturedFrom, Removed);
    if (InputOf(*N) != nullptr) N->Index.Replaced(TextOf(*N), At, Removed, Inserted);
    const uint64_t AtChar = Box->CharOf(At);
    const uint64_t InsertedChars = Box->CharOf(At + Inserted) - AtChar;
    const uint64_t NewChars = Box->Chars();
    const long long RemovedChars = static_cast<long long>(InsertedChars) + static_cast<long long>(N->OldChars) -
                                   static_cast<long long>(NewChars);
    if (RemovedChars > 0) TextSignal(*N, false, false, AtChar, static_cast<uint64_t>(RemovedChars), Lost);
    TextSignal(*N, true, false, AtChar, InsertedChars, EventText(*Box, At, At + Inserted));
    N->Captured.clear();
    N->Captured.shrink_to_fit();
    N->HaveCapture = false;
    CaretMoved(*N);
  }

  void ControlGone(TControl& Control) override {
    if (!App) return;
    for (size_t I = 0; I < App->Children.size(); ++I) {
      TNode& F = *App->Children[I];
      if (F.Kind == TNodeKind::Form && F.Control == &Control) {
        Walk(F, [](TNode& N) { N.Control = nullptr; });
        if (!Stopped) {
          ChildrenChanged(*App, F, false);
          atk_object_notify_state_change(F.Object, ATK_STATE_DEFUNCT, TRUE);
        }
        if (LastWindow == &F) LastWindow = nullptr;
        App->Children.erase(App->Children.begin() + static_cast<long>(I));
        return;
      }
    }
    Walk(*App, [&](TNode& N) {
      if (N.Control == &Control && N.Kind != TNodeKind::Form) N.Control = nullptr;
    });
  }

  void ErrorBoxOpened(TErrorBoxView& Box) override {
    if (Stopped) return;
    TNode* B = Add(*App, TNodeKind::ErrorBox);
    B->Box = &Box;
    Add(*B, TNodeKind::BoxText);
    Add(*B, TNodeKind::BoxButton);
    ChildrenChanged(*App, *B, true);
    Signal(*B, "create");
  }

  void ErrorBoxClosed(TErrorBoxView& Box) override {
    if (!App) return;
    for (size_t I = 0; I < App->Children.size(); ++I) {
      TNode& B = *App->Children[I];
      if (B.Kind != TNodeKind::ErrorBox || B.Box != &Box) continue;
      if (!Stopped) {
        if (LastWindow == &B) Signal(B, "deactivate");
        Signal(B, "destroy");
        ChildrenChanged(*App, B, false);
      }
      Walk(B, [](TNode& N) { N.Box = nullptr; });
      if (!Stopped) atk_object_notify_state_change(B.Object, ATK_STATE_DEFUNCT, TRUE);
      if (LastWindow == &B) LastWindow = nullptr;
      const Fl_Widget* Focus = LastFocus;
      App->Children.erase(App->Children.begin() + static_cast<long>(I));
      if (FindNode(Focus) == nullptr) LastFocus = nullptr;  // the box's OK is gone
      return;
    }
  }

  void MenuOpened(TMenuView& Menu) override {
    if (!Stopped) detail::MenuOpened(Menu);
  }
  void MenuClosed(TMenuView& Menu) override { detail::MenuClosed(Menu); }

  bool Key(const TKey& Key) override { return !Stopped && TellKey(Key); }

  void Stop() override {
    Stopped = true;
    StopKeys();
    Fl::remove_check(Watch);
    Fl::remove_timeout(RunActions);
    LeaveGLibLoop();
  }
};

TLayer TheLayer;

// ---- the entry ----

AtkObject* Root() { return App ? App->Object : nullptr; }
const gchar* ToolkitName() { return "FLTK"; }
const gchar* ToolkitVersion() { return "1.3"; }

}  // namespace

}  // namespace Accessibility::detail

namespace Accessibility::detail {
DBusConnection* Bus = nullptr;
}  // namespace Accessibility::detail

extern "C" __attribute__((visibility("default"))) bool NizAccessibilityConnect() {
  Accessibility::detail::Bus = atspi_get_a11y_bus();
  return Accessibility::detail::Bus != nullptr;
}

extern "C" __attribute__((visibility("default"))) Accessibility::TListener* NizAccessibilityStart(
    Accessibility::THost* TheHost) {
  using namespace Accessibility;
  using namespace Accessibility::detail;
  if (TheHost == nullptr || TheHost->MainForm() == nullptr) return nullptr;
  // Without a bus that answers there is nothing to serve: no loop is joined.
  // The bridge takes the connection made already; one lost since would be
  // made again here, on the window's thread, and is not.
  if (Bus == nullptr || !dbus_connection_get_is_connected(Bus)) return nullptr;
  Host = TheHost;
  auto* Util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  Util->get_root = Root;
  Util->get_toolkit_name = ToolkitName;
  Util->get_toolkit_version = ToolkitVersion;
  HearKeys(Util);
  App = std::make_unique<TNode>();
  App->Kind = TNodeKind::Application;
  App->Object = NewObject(TNodeKind::Application);
  reinterpret_cast<TAccessible*>(App->Object)->Node = App.get();
  AddForm(*Host->MainForm());
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    App.reset();
    return nullptr;
  }
  JoinGLibLoop();
  Fl::add_check(Watch);  // ahead of GLib's iteration, which sends what it told
  return &TheLayer;
}
