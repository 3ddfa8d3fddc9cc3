// What speaks X11 directly, past FLTK (see X11.h for the fault each part works around).
#include "platform/forms/X11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <poll.h>

#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/forms/Internal.h"
#include "platform/forms/Utf8.h"

// The widget that a requested paste is for: FLTK's own record of it, exported by
// the library but not declared in its headers.
extern Fl_Widget* fl_selection_requestor;

namespace {
// FLTK's flag that its options were read from the preference files, a private
// member: reached through an explicit instantiation, where access is not checked.
unsigned char* OptionsReadFlag();
template <unsigned char* Flag>
struct TOptionsReadFlag {
  friend unsigned char* OptionsReadFlag() { return Flag; }
};
template struct TOptionsReadFlag<&Fl::options_read_>;
}  // namespace

namespace forms {

namespace {

struct TIncrTransfer {
  ::Window Window;
  Atom Property;
};

Bool IsNextChunk(Display*, XEvent* E, XPointer Arg) {
  const auto* T = reinterpret_cast<const TIncrTransfer*>(Arg);
  return static_cast<Bool>(E->type == PropertyNotify && E->xproperty.window == T->Window &&
                           E->xproperty.atom == T->Property && E->xproperty.state == PropertyNewValue);
}

// Waits for the sender's next chunk; false after five seconds of silence.
bool WaitForChunk(TIncrTransfer& T) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  XEvent E;
  while (XCheckIfEvent(fl_display, &E, IsNextChunk, reinterpret_cast<XPointer>(&T)) == False) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    pollfd P{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&P, 1, 20);
  }
  return true;
}

int ReadIncrementalPaste(void* Event, void*) {
  const XEvent& E = *static_cast<const XEvent*>(Event);
  if (E.type != SelectionNotify || E.xselection.property == None || fl_selection_requestor == nullptr) return 0;
  static const Atom Incr = XInternAtom(fl_display, "INCR", False);
  static const Atom Utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
  if (E.xselection.target != Utf8 && E.xselection.target != XA_STRING) return 0;  // not text
  TIncrTransfer T{E.xselection.requestor, E.xselection.property};
  auto Get = [&T](long Length, Bool Delete, Atom& Type, int& Format, std::string* Out) {
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    const bool Got = XGetWindowProperty(fl_display, T.Window, T.Property, 0, Length, Delete, AnyPropertyType,
                                        &Type, &Format, &Count, &After, &Data) == Success;
    std::unique_ptr<unsigned char, int (*)(void*)> Held(Data, XFree);
    if (Got && Out != nullptr && Format == 8) Out->append(reinterpret_cast<const char*>(Data), Count);
    return Got ? Count : 0;
  };
  Atom Type = None;
  int Format = 0;
  Get(0, False, Type, Format, nullptr);
  if (Type != Incr) return 0;  // an ordinary transfer: FLTK reads it

  std::string Text;
  bool Complete = false;
  Guarded(nullptr, [&] {
    XDeleteProperty(fl_display, T.Window, T.Property);  // asks for the first chunk
    XFlush(fl_display);
    while (WaitForChunk(T)) {
      const size_t Before = Text.size();
      const unsigned long Count = Get(0x1FFFFFFF, True, Type, Format, &Text);
      XFlush(fl_display);
      if (Count == 0) {
        Complete = true;
        break;
      }
      if (Format != 8 || Text.size() == Before) break;
    }
    if (Complete && E.xselection.target == XA_STRING) {  // Latin-1
      std::string Utf8Text;
      for (const char C : Text) Utf8Append(Utf8Text, static_cast<unsigned char>(C));
      Text.swap(Utf8Text);
    }
    if (Text.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  });
  // A transfer that broke off is dropped rather than pasted in part.
  if (!Complete || Text.size() > static_cast<size_t>(INT_MAX)) return 1;
  Fl::e_text = Text.data();
  Fl::e_length = static_cast<int>(Text.size());
  Fl::e_clipboard_type = Fl::clipboard_plain_text;
  fl_selection_requestor->handle(FL_PASTE);
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  return 1;
}

}  // namespace

void ReadLargePastes() {
  static const bool Installed = (Fl::add_system_handler(ReadIncrementalPaste, nullptr), true);
  (void)Installed;
}

int DesktopDensity() {
  fl_open_display();
  const char* Resources = XResourceManagerString(fl_display);
  if (Resources == nullptr) return 0;
  XrmInitialize();
  const XrmDatabase Database = XrmGetStringDatabase(Resources);
  char* Type = nullptr;
  XrmValue Value{};
  double Dpi = 0;
  if (XrmGetResource(Database, "Xft.dpi", "Xft.Dpi", &Type, &Value) == True && Value.addr != nullptr) {
    const char* Text = Value.addr;
    // Desktops write a whole number or a decimal one ("96", "122.88"), never
    // in the regional format.
    if (std::from_chars(Text, Text + std::strlen(Text), Dpi).ec != std::errc()) Dpi = 0;
  }
  if (Database != nullptr) XrmDestroyDatabase(Database);
  return Dpi >= 1 && Dpi <= 100000 ? static_cast<int>(std::lround(Dpi)) : 0;
}

void KeepOptionsFromPreferenceFiles() { *OptionsReadFlag() = 1; }

bool FrameExtents(Fl_Window& Window, long Extents[4]) {
  static const Atom Property = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Got = XGetWindowProperty(fl_display, fl_xid(&Window), Property, 0, 4, False, XA_CARDINAL, &Type,
                                      &Format, &Count, &After, &Data) == Success &&
                   Type == XA_CARDINAL && Format == 32 && Count == 4;
  if (Got)
    for (int I = 0; I < 4; ++I) Extents[I] = reinterpret_cast<long*>(Data)[I];
  if (Data != nullptr) XFree(Data);
  return Got;
}

bool AccessibilityBusNamed() {
  if (fl_display == nullptr) return false;
  const Atom Property = XInternAtom(fl_display, "AT_SPI_BUS", True);
  if (Property == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Named = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), Property, 0, 0, False,
                                        AnyPropertyType, &Type, &Format, &Count, &After, &Data) == Success &&
                     Type != None;
  if (Data != nullptr) XFree(Data);
  return Named;
}

bool WindowManagerRuns() {
  const Atom Check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (Check == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Runs = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), Check, 0, 1, False,
                                       XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
                    Count == 1;
  if (Data != nullptr) XFree(Data);
  return Runs;
}

}  // namespace forms
