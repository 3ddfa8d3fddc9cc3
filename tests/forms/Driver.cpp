/*
 * Sends faked pointer and key events to the X server and handles the toolkit's events until their
 * effects have come back, so a test can check the result on the next line. Helpers turn widgets,
 * window points and key names into root coordinates and key codes, queue XTest requests on the
 * toolkit's own connection, and mostly end in Settle. Screen contents, pointer shape and clipboard
 * are read back from the server or through an xclip process. Separate connections, opened once and
 * kept, watch selections and cursor changes so that their events stay out of the toolkit's queue.
 */
#include "tests/forms/Driver.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <stdexcept>
#include <vector>

// Handed to xclip, which finds the display through it.
extern char** environ;

namespace {

// Opens the toolkit's connection if it is not open yet, so a helper may run before any window
// exists. Sharing that connection keeps faked input in order with the toolkit's own requests.
Display* XDisplay() {
  fl_open_display();
  return fl_display;
}

// Root coordinates of a point of a window.
void ToRoot(Fl_Window* Win, int X, int Y, int& RootX, int& RootY) {
  ::Window Child = 0;
  // The server does the translation, so the result holds wherever the window is now. The window
  // must have been shown: it needs an X id.
  XTranslateCoordinates(XDisplay(), fl_xid(Win), RootWindow(XDisplay(), fl_screen), X, Y, &RootX, &RootY,
                        &Child);
}

// A key symbol the keyboard's map lacks (a letter of another script) is put on
// a key that has none, as a second layout would give it.
KeyCode SpareKeyFor(KeySym Sym) {
  Display* D = XDisplay();
  int Min = 0, Max = 0, PerKey = 0;
  XDisplayKeycodes(D, &Min, &Max);
  // The map is one flat array with PerKey symbols for each code, starting at Min: with Min 8 and
  // PerKey 7, code 10 has entries 14 to 20.
  KeySym* Map = XGetKeyboardMapping(D, static_cast<KeyCode>(Min), Max - Min + 1, &PerKey);
  KeyCode Spare = 0;
  for (int Code = Max; Code >= Min && Spare == 0 && Map != nullptr; --Code) {
    bool Empty = true;
    for (int I = 0; I < PerKey; ++I) Empty = Empty && Map[(Code - Min) * PerKey + I] == NoSymbol;
    if (Empty) Spare = static_cast<KeyCode>(Code);
  }
  if (Map != nullptr) XFree(Map);
  if (Spare == 0) throw std::runtime_error("no spare key for a key symbol");
  // The symbol goes on both the plain and the shifted level, so CodeOf then finds it on level 0
  // and asks for no Shift. Later calls for the same symbol find this key and use up no other.
  KeySym Syms[2] = {Sym, Sym};
  XChangeKeyboardMapping(D, Spare, 2, Syms, 1);
  XSync(D, False);
  // Xlib keeps its own copy of the keyboard map. This event, filled in by hand, makes it drop that
  // copy now, so the lookups in CodeOf see the new key.
  XMappingEvent Changed{};
  Changed.type = MappingNotify;
  Changed.display = D;
  Changed.request = MappingKeyboard;
  Changed.first_keycode = Spare;
  Changed.count = 1;
  XRefreshKeyboardMapping(&Changed);
  // The server's own notice of the change is handled here, before a press of the new key can
  // arrive.
  Settle();
  return Spare;
}

// Gives the key for a symbol and whether Shift must be held to get it. On a US layout "a" is on
// level 0 and needs none; for "A", level 0 holds "a" and level 1 holds "A", so NeedsShift is true.
KeyCode CodeOf(KeySym Sym, bool& NeedsShift) {
  Display* D = XDisplay();
  KeyCode Code = XKeysymToKeycode(D, Sym);
  if (Code == 0) Code = SpareKeyFor(Sym);
  NeedsShift = XkbKeycodeToKeysym(D, Code, 0, 0) != Sym && XkbKeycodeToKeysym(D, Code, 0, 1) == Sym;
  return Code;
}

// Only queues the request; the caller must flush or settle. The last argument is a delay for
// XTest, and CurrentTime is 0, so there is none.
void FakeKey(KeyCode Code, bool Down) { XTestFakeKeyEvent(XDisplay(), Code, Down ? True : False, CurrentTime); }

void PressSym(KeySym Sym, unsigned Modifiers) {
  bool Shifted = false;
  // All codes are looked up before anything is pressed, so a symbol that finds no key throws
  // without leaving a modifier down.
  const KeyCode Code = CodeOf(Sym, Shifted);
  bool Unused = false;
  const KeyCode Shift = CodeOf(XK_Shift_L, Unused), Ctrl = CodeOf(XK_Control_L, Unused);
  const bool WithShift = Shifted || (Modifiers & mkShift) != 0, WithCtrl = (Modifiers & mkCtrl) != 0;
  // Modifiers go down before the key and come up after it, in reverse order, so the key event
  // carries them.
  if (WithCtrl) FakeKey(Ctrl, true);
  if (WithShift) FakeKey(Shift, true);
  FakeKey(Code, true);
  FakeKey(Code, false);
  if (WithShift) FakeKey(Shift, false);
  if (WithCtrl) FakeKey(Ctrl, false);
  Settle();
}

}  // namespace

Fl_Widget* WidgetOf(const TControl* Control) { return static_cast<Fl_Widget*>(Control->Handle()); }
Fl_Window* WindowOf(const TForm* Form) { return static_cast<Fl_Window*>(Form->Handle()); }

// Done is asked before the clock, so a condition that already holds succeeds without handling an
// event, and one that comes true in the last wait still counts.
bool PumpUntil(const std::function<bool()>& Done, double Seconds) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End) return false;
    Fl::wait(0.01);
  }
  return true;
}

void Settle() {
  Display* D = XDisplay();
  // Two rounds: what the first round's handling sent also comes back.
  for (int Round = 0; Round < 2; ++Round) {
    // Pending redraws go out first; XSync then waits until the server has carried out every
    // request, so the events these caused are ready to be read.
    Fl::flush();
    XSync(D, False);
    // The bound keeps a program that causes new events while handling old ones from holding the
    // test here forever.
    for (int Batch = 0; Batch < 100; ++Batch) {
      Fl::check();
      if (XPending(D) == 0) break;
    }
  }
}

void FocusWindow(Fl_Window* Win) {
  // The server refuses the focus to a window that is not viewable, which is why ShowForm waits for
  // the window first.
  XSetInputFocus(XDisplay(), fl_xid(Win), RevertToPointerRoot, CurrentTime);
  Settle();
}

bool WaitOnScreen(Fl_Window* Win) {
  return PumpUntil([Win] {
    XWindowAttributes A;
    // The id is 0 until the window is created, so it is tested before the server is asked.
    // IsViewable also requires all the window's ancestors to be mapped.
    return fl_xid(Win) != 0 && XGetWindowAttributes(XDisplay(), fl_xid(Win), &A) != 0 && A.map_state == IsViewable;
  });
}

void ShowForm(TForm& Form) {
  Form.Show();
  Fl_Window* Win = WindowOf(&Form);
  if (!WaitOnScreen(Win)) throw std::runtime_error("the form did not come on screen");
  FocusWindow(Win);
}

namespace {

void MoveTo(Fl_Window* Win, int X, int Y) {
  int RootX = 0, RootY = 0;
  ToRoot(Win, X, Y, RootX, RootY);
  XTestFakeMotionEvent(XDisplay(), fl_screen, RootX, RootY, CurrentTime);
  Settle();
}

// The window of a widget and the widget's centre in it.
Fl_Window* CentreOf(Fl_Widget* Widget, int& X, int& Y) {
  // A child's position counts from its window, but a window's own position lies outside its
  // coordinates and is left out. A child at x 20, 100 wide, gives X = 70; a window 100 wide gives
  // 50.
  Fl_Window* Win = Widget->as_window() != nullptr ? Widget->as_window() : Widget->window();
  X = Widget->w() / 2, Y = Widget->h() / 2;
  if (Widget->as_window() == nullptr) X += Widget->x(), Y += Widget->y();
  return Win;
}

}  // namespace

namespace {

// Nothing is handled between the clicks, so they reach the server close together and can count as
// a double click.
void FakeClicks(int Button, int Count) {
  Display* D = XDisplay();
  for (int I = 0; I < Count; ++I) {
    XTestFakeButtonEvent(D, static_cast<unsigned>(Button), True, CurrentTime);
    XTestFakeButtonEvent(D, static_cast<unsigned>(Button), False, CurrentTime);
  }
}

}  // namespace

void ClickAt(Fl_Window* Win, int X, int Y, int Button, int Count) {
  MoveTo(Win, X, Y);
  FakeClicks(Button, Count);
  Settle();
}

// With Clicks = 1 the held press is the second one of a double click. The button stays down on the
// server until ReleaseButton is called with the same number.
void PressAt(Fl_Window* Win, int X, int Y, int Button, int Clicks) {
  MoveTo(Win, X, Y);
  FakeClicks(Button, Clicks);
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(Button), True, CurrentTime);
  Settle();
}

// The server remembers the pressed button, so a plain move after PressAt arrives as a drag.
void MoveHeldTo(Fl_Window* Win, int X, int Y) { MoveTo(Win, X, Y); }

void ReleaseButton(int Button) {
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(Button), False, CurrentTime);
  Settle();
}

void DragAndDrop(Fl_Window* Win, int FromX, int FromY, int ToX, int ToY) {
  PressAt(Win, FromX, FromY);
  // The toolkit's drag runs a loop of its own from the first move on: the
  // rest of the drag is sent from timers that run inside it.
  struct TPoint {
    int X, Y;
    bool Release;
  };
  // Static because the timer callback is a plain function that can capture nothing; only an index
  // travels through its data pointer.
  static std::vector<TPoint> Points;
  Points.clear();
  int RootX = 0, RootY = 0;
  ToRoot(Win, ToX, ToY, RootX, RootY);
  // For a target at root (500, 300): a move to (497, 300), a move to (500, 300), then the release
  // there, 0.05, 0.10 and 0.15 seconds after the timers are set.
  Points = {{RootX - 3, RootY, false}, {RootX, RootY, false}, {RootX, RootY, true}};
  for (size_t I = 0; I < Points.size(); ++I) {
    Fl::add_timeout(0.05 * static_cast<double>(I + 1), [](void* Data) {
      const TPoint& P = Points[reinterpret_cast<size_t>(Data)];
      if (P.Release) XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
      else XTestFakeMotionEvent(XDisplay(), fl_screen, P.X, P.Y, CurrentTime);
      // Only a flush: Settle would handle events from within the toolkit's drag loop.
      XFlush(XDisplay());
    }, reinterpret_cast<void*>(I));
  }
  // This move starts the drag and may not return until the drag's loop ends, so the timers have to
  // be set before it.
  MoveTo(Win, FromX + 12, FromY);
  // Waits 0.2 seconds for three points, so that all timers have fired even if no drag loop ran and
  // none is left to act on a later test.
  PumpUntil([] { return false; }, 0.05 * static_cast<double>(Points.size() + 1));
  Settle();
}

// The keys stay down across calls, so each hold needs a matching call with Down false.
void HoldModifiers(unsigned Modifiers, bool Down) {
  bool Unused = false;
  if ((Modifiers & mkCtrl) != 0) FakeKey(CodeOf(XK_Control_L, Unused), Down);
  if ((Modifiers & mkShift) != 0) FakeKey(CodeOf(XK_Shift_L, Unused), Down);
  Settle();
}

void Click(Fl_Widget* Widget, int Button) {
  int X = 0, Y = 0;
  Fl_Window* Win = CentreOf(Widget, X, Y);
  ClickAt(Win, X, Y, Button);
}

void PointerOnScreen(int& X, int& Y) {
  Display* D = XDisplay();
  ::Window Root = 0, Child = 0;
  int WinX = 0, WinY = 0;
  unsigned Mask = 0;
  // X and Y get the root coordinates; the call demands the other outputs, which are not used.
  XQueryPointer(D, RootWindow(D, fl_screen), &Root, &Child, &X, &Y, &WinX, &WinY, &Mask);
}

void MovePointerTo(Fl_Widget* Widget) {
  int X = 0, Y = 0;
  Fl_Window* Win = CentreOf(Widget, X, Y);
  MoveTo(Win, X, Y);
}

void PressKey(std::string_view KeyName, unsigned Modifiers) {
  // The name is copied because Xlib needs a terminated string. Unicode names such as "U0441" work
  // too; CodeOf gives such a symbol a spare key if the layout lacks it.
  const KeySym Sym = XStringToKeysym(std::string(KeyName).c_str());
  if (Sym == NoSymbol) throw std::runtime_error("unknown key " + std::string(KeyName));
  PressSym(Sym, Modifiers);
}

void SendKey(std::string_view KeyName) {
  bool Unused = false;
  // The symbol should already be on the keyboard: giving it a spare key would settle, and so
  // handle events.
  const KeyCode Code = CodeOf(XStringToKeysym(std::string(KeyName).c_str()), Unused);
  FakeKey(Code, true);
  FakeKey(Code, false);
  XFlush(XDisplay());
}

void TypeText(std::string_view Text) {
  for (const char C : Text) {
    KeySym Sym = NoSymbol;
    // For ASCII letters and digits the key symbol equals the character code. An unsupported
    // character throws only when reached, after those before it were typed.
    if (std::isalnum(static_cast<unsigned char>(C)) != 0) Sym = static_cast<KeySym>(C);
    else if (C == ' ') Sym = XK_space;
    else if (C == '-') Sym = XK_minus;
    else if (C == '.') Sym = XK_period;
    else if (C == '\'') Sym = XK_apostrophe;
    else throw std::runtime_error("TypeText cannot type this character");
    PressSym(Sym, mkNone);
  }
}

std::vector<uint32_t> PixelsIn(Fl_Window* Win, int X, int Y, int Width, int Height) {
  // Pending drawing must reach the server first, or the picture would show the old contents.
  Settle();
  XImage* Image = XGetImage(XDisplay(), fl_xid(Win), X, Y, static_cast<unsigned>(Width),
                            static_cast<unsigned>(Height), AllPlanes, ZPixmap);
  if (Image == nullptr) throw std::runtime_error("the window's pixels cannot be read");
  // Shifts the mask down to its lowest set bit, which also leaves the channel's largest value in
  // Mask, and scales to 0..255. With mask 0xF800 the shift is 11 and the maximum 31, so a value of
  // 16 becomes 16 * 255 / 31 = 131.
  auto Channel = [](unsigned long P, unsigned long Mask) {
    int Shift = 0;
    while (Mask != 0 && (Mask & 1) == 0) Mask >>= 1, ++Shift;
    return static_cast<uint32_t>((P >> Shift) & Mask) * 255 / static_cast<uint32_t>(Mask);
  };
  std::vector<uint32_t> Rgb;
  Rgb.reserve(static_cast<size_t>(Width) * static_cast<size_t>(Height));
  for (int Row = 0; Row < Height; ++Row)
    for (int Column = 0; Column < Width; ++Column) {
      const unsigned long P = XGetPixel(Image, Column, Row);
      Rgb.push_back(Channel(P, Image->red_mask) << 16 | Channel(P, Image->green_mask) << 8 |
                    Channel(P, Image->blue_mask));
    }
  XDestroyImage(Image);
  return Rgb;
}

uint32_t PixelAt(Fl_Window* Win, int X, int Y) { return PixelsIn(Win, X, Y, 1, 1)[0]; }

namespace {

// Starts xclip on a selection, "-o" to read it or "-i" to fill it (with data
// of Type, or text), with a pipe for its output or input; gives the process
// and this side of the pipe.
pid_t StartXclip(const char* Direction, int& OurEnd, const char* Selection = "clipboard",
                 const char* Type = nullptr) {
  const bool Reading = std::string_view(Direction) == "-o";
  int Pipe[2];
  if (pipe(Pipe) != 0) throw std::runtime_error("no pipe");
  // Pipe[0] is the reading end and Pipe[1] the writing end. The caller has to close OurEnd and
  // wait for the process.
  const int Theirs = Reading ? Pipe[1] : Pipe[0];
  OurEnd = Reading ? Pipe[0] : Pipe[1];
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // The child carries these out in order: its end becomes its standard stream, then both original
  // descriptors are closed. A child that kept the writing end would never see the end of its own
  // input.
  posix_spawn_file_actions_adddup2(&Actions, Theirs, Reading ? STDOUT_FILENO : STDIN_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
  std::vector<char*> Argv = {const_cast<char*>("xclip"), const_cast<char*>(Direction),
                             const_cast<char*>("-selection"), const_cast<char*>(Selection)};
  if (Type != nullptr) Argv.insert(Argv.end(), {const_cast<char*>("-t"), const_cast<char*>(Type)});
  Argv.push_back(nullptr);
  pid_t Pid = 0;
  const int Spawned = posix_spawnp(&Pid, "xclip", &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  // While this process held the writing end too, reading xclip's output would never come to an
  // end.
  close(Theirs);
  if (Spawned != 0) {
    close(OurEnd);
    throw std::runtime_error("xclip cannot be started");
  }
  return Pid;
}

}  // namespace

std::string ReadClipboard() {
  int From = -1;
  const pid_t Pid = StartXclip("-o", From);
  // xclip asks this process for the text: keep serving while it reads.
  std::string Out;
  std::vector<char> Buffer(1 << 16);
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool Open = true;
  while (Open && std::chrono::steady_clock::now() < End) {
    pollfd P{From, POLLIN, 0};
    // Polls without waiting and otherwise runs the toolkit for a moment: if this process owns the
    // clipboard, a blocking read would wait for xclip while xclip waits for this process.
    if (poll(&P, 1, 0) > 0) {
      const ssize_t N = read(From, Buffer.data(), Buffer.size());
      if (N > 0) Out.append(Buffer.data(), static_cast<size_t>(N));
      else Open = false;
      continue;
    }
    Fl::wait(0.005);
  }
  close(From);
  // After the time limit xclip may still be running, and waitpid would block on it. The exception
  // comes only once the pipe is closed and the process is gone.
  if (Open) kill(Pid, SIGKILL);
  int ExitStatus = 0;
  waitpid(Pid, &ExitStatus, 0);
  if (Open) throw std::runtime_error("xclip did not finish reading the clipboard");
  return Out;
}

namespace {

// A connection of the driver's own that hears of every new owner of the
// clipboard or the primary selection. Comparing owners is not enough: a program
// that starts just after another left may get the same window id from the server.
Display* SelectionWatch(int& EventBase) {
  static int Base = 0;
  // Opened once and kept until the process ends. If the setup throws, the next call tries again.
  static Display* const D = [] {
    Display* Own = XOpenDisplay(DisplayString(XDisplay()));
    int Error = 0;
    if (Own == nullptr || XFixesQueryExtension(Own, &Base, &Error) == False)
      throw std::runtime_error("no display with XFixes");
    for (const char* Name : {"CLIPBOARD", "PRIMARY"})
      XFixesSelectSelectionInput(Own, DefaultRootWindow(Own), XInternAtom(Own, Name, False),
                                 XFixesSetSelectionOwnerNotifyMask);
    // Makes sure the server has registered the interest before a caller starts a program that
    // takes a selection.
    XSync(Own, False);
    return Own;
  }();
  EventBase = Base;
  return D;
}

// Whether Watch has heard, since it was last asked, that Which got an owner.
bool NewOwnerHeard(Display* Watch, int EventBase, Atom Which) {
  // Empties the whole queue, so notices about the other selection are dropped as well. A notice
  // with no owner means the selection was given up and does not count.
  bool Heard = false;
  while (XPending(Watch) > 0) {
    XEvent E;
    XNextEvent(Watch, &E);
    if (E.type != EventBase + XFixesSelectionNotify) continue;
    const auto& S = reinterpret_cast<const XFixesSelectionNotifyEvent&>(E);
    if (S.selection == Which && S.owner != None) Heard = true;
  }
  return Heard;
}

void SelectionFromAnotherProgram(const std::string& Text, const char* Selection, const char* Type) {
  const Atom Which = XInternAtom(XDisplay(), std::string_view(Selection) == "primary" ? "PRIMARY" : "CLIPBOARD", False);
  int Base = 0;
  Display* Watch = SelectionWatch(Base);
  // Brings in notices already on their way, so that the next call can discard them and only an
  // owner that comes later counts.
  XSync(Watch, False);
  NewOwnerHeard(Watch, Base, Which);  // what came before xclip
  int To = -1;
  const pid_t Pid = StartXclip("-i", To, Selection, Type);
  for (size_t Done = 0; Done < Text.size();) {
    // A pipe may take only part of the data, so writing goes on from what was accepted.
    const ssize_t N = write(To, Text.data() + Done, Text.size() - Done);
    if (N <= 0) break;
    Done += static_cast<size_t>(N);
  }
  // xclip reads until the end of its input, so this must come before waitpid, or each would wait
  // for the other.
  close(To);
  // xclip reads all, then leaves a copy of itself serving the clipboard.
  int ExitStatus = 0;
  waitpid(Pid, &ExitStatus, 0);
  // Once the owner has changed, this program's notice that it lost the
  // clipboard is queued before the answer: one more round handles it.
  bool Heard = false;
  const bool Served = PumpUntil([&] {
    // Heard keeps its value between rounds because NewOwnerHeard consumes the notices it reports.
    Heard = Heard || NewOwnerHeard(Watch, Base, Which);
    return Heard && XGetSelectionOwner(XDisplay(), Which) != None;
  });
  Settle();
  if (!Served) throw std::runtime_error("xclip does not serve the selection");
}

}  // namespace

void ClipboardFromAnotherProgram(const std::string& Text) { SelectionFromAnotherProgram(Text, "clipboard", nullptr); }
void PrimaryFromAnotherProgram(const std::string& Text) { SelectionFromAnotherProgram(Text, "primary", nullptr); }
void ClipboardFromAnotherProgram(const std::string& Data, const char* Type) {
  SelectionFromAnotherProgram(Data, "clipboard", Type);
}

std::shared_ptr<void> ClipboardOwnerThatNeverAnswers() {
  Display* Other = XOpenDisplay(DisplayString(XDisplay()));
  if (Other == nullptr) throw std::runtime_error("no second connection to the display");
  const ::Window Owner = XCreateSimpleWindow(Other, DefaultRootWindow(Other), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(Other, XInternAtom(Other, "CLIPBOARD", False), Owner, CurrentTime);
  XSync(Other, False);  // and its events are never read
  // Closing the connection destroys the owner window, and with it the server ends its hold on the
  // clipboard.
  return std::shared_ptr<void>(Other, [](void* D) { XCloseDisplay(static_cast<Display*>(D)); });
}

int TextWidth(Fl_Font Font, int Size, const char* Text, int Bytes) {
  // Sets the toolkit's current font, which fl_width measures with and which stays set afterwards.
  // The width's fraction is cut off.
  fl_font(Font, Size);
  return static_cast<int>(fl_width(Text, Bytes));
}

namespace {

// A connection that hears of every change of the pointer's shape.
Display* ShapeWatch(int& EventBase) {
  // The watch starts at the first call of any pointer shape function, so PointerShapeChanges can
  // report nothing from before that.
  static int Base = 0;
  static Display* const D = [] {
    Display* Own = XOpenDisplay(nullptr);
    int Error = 0;
    if (Own == nullptr || XFixesQueryExtension(Own, &Base, &Error) == False)
      throw std::runtime_error("no display with XFixes");
    XFixesSelectCursorInput(Own, DefaultRootWindow(Own), XFixesDisplayCursorNotifyMask);
    XSync(Own, False);
    return Own;
  }();
  EventBase = Base;
  return D;
}

}  // namespace

unsigned long PointerShape() {
  int Base = 0;
  Display* D = ShapeWatch(Base);
  // The image is asked for on another connection, which could overtake a cursor change still
  // queued on the program's own. The result is 0 if no image can be had.
  XSync(XDisplay(), False);  // what the program sent has been done
  XFixesCursorImage* Image = XFixesGetCursorImage(D);
  const unsigned long Serial = Image != nullptr ? Image->cursor_serial : 0;
  if (Image != nullptr) XFree(Image);
  return Serial;
}

uint64_t PointerPicture() {
  int Base = 0;
  Display* D = ShapeWatch(Base);
  XSync(XDisplay(), False);
  XFixesCursorImage* Image = XFixesGetCursorImage(D);
  if (Image == nullptr) return 0;
  // FNV-1a over the size, the hot spot and the pixels.
  uint64_t Hash = 1469598103934665603ULL;
  // Mixes in whole values, and their order matters. The size goes in too, so a 2 x 8 and a 4 x 4
  // picture with the same pixels get different input.
  auto Add = [&Hash](uint64_t V) { Hash = (Hash ^ V) * 1099511628211ULL; };
  Add(Image->width), Add(Image->height), Add(Image->xhot), Add(Image->yhot);
  for (size_t I = 0; I < static_cast<size_t>(Image->width) * Image->height; ++I) Add(Image->pixels[I]);
  XFree(Image);
  return Hash;
}

std::vector<unsigned long> PointerShapeChanges() {
  int Base = 0;
  Display* D = ShapeWatch(Base);
  XSync(XDisplay(), False);
  // The first sync has the program's cursor changes carried out, this one brings the notices about
  // them into the queue. Emptying it below makes the next call start afresh.
  XSync(D, False);
  std::vector<unsigned long> Serials;
  while (XPending(D) > 0) {
    XEvent E;
    XNextEvent(D, &E);
    if (E.type == Base + XFixesCursorNotify)
      Serials.push_back(reinterpret_cast<const XFixesCursorNotifyEvent&>(E).cursor_serial);
  }
  return Serials;
}

TRect RectOf(const Fl_Widget* Widget) { return {Widget->x(), Widget->y(), Widget->w(), Widget->h()}; }

// GoogleTest finds this by its name and argument type and uses it in failure messages: "(10, 20,
// 100 x 24)".
void PrintTo(const TRect& R, std::ostream* Os) {
  *Os << "(" << R.Left << ", " << R.Top << ", " << R.Width << " x " << R.Height << ")";
}
