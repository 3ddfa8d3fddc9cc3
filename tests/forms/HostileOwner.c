/* A clipboard owner of the tests' own, which answers as a careless or hostile
 * program might. It takes the CLIPBOARD, writes "ready" on its standard output
 * and serves until it is killed or loses the clipboard. It writes "asked T"
 * for each request of a type T, "end" when an incremental transfer finished,
 * and "stalled" when the receiver stopped asking for pieces for a second.
 *
 *   hostile-owner text TYPE          the standard input, as TYPE, in one reply
 *   hostile-owner incr TYPE PIECE    the same by INCR, PIECE bytes a piece
 *   hostile-owner targets8 BYTES     TARGETS answered with BYTES bytes of ATOM
 *                                    in 8-bit format; everything else refused
 *   hostile-owner targets8atoms      TARGETS answered in 8-bit format with the
 *                                    bytes of the atoms TARGETS and UTF8_STRING
 *                                    (as a 32-bit list holds them); the rest
 *                                    refused
 *   hostile-owner slow MS COUNT      by INCR, one byte every MS ms, COUNT bytes
 *   hostile-owner badtype            UTF8_STRING answered as 32-bit INTEGERs
 *   hostile-owner targetsint         TARGETS answered as 32-bit INTEGERs that
 *                                    hold the numbers of TARGETS and UTF8_STRING
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* D;
static Atom Clipboard, Targets, Incr, Type;
static const char* Mode;
static char* Text;
static size_t Length;

/* The transfer in progress, one at a time. */
static Window To;
static Atom Property;
static size_t Sent;
static long Piece, EveryMs;
static int Busy, Waiting; /* Waiting: the receiver deleted the last piece */
static long long Asked;   /* when it did */

static long long NowMs(void) {
  struct timespec T;
  clock_gettime(CLOCK_MONOTONIC, &T);
  return (long long)T.tv_sec * 1000 + T.tv_nsec / 1000000;
}

static void ReadInput(void) {
  size_t Room = 1 << 16;
  Text = malloc(Room);
  for (size_t Got; (Got = fread(Text + Length, 1, Room - Length, stdin)) > 0;) {
    Length += Got;
    if (Length == Room) Text = realloc(Text, Room *= 2);
  }
}

static void Notify(const XSelectionRequestEvent* R, Atom Prop) {
  XEvent E;
  memset(&E, 0, sizeof E);
  E.xselection.type = SelectionNotify;
  E.xselection.requestor = R->requestor;
  E.xselection.selection = R->selection;
  E.xselection.target = R->target;
  E.xselection.property = Prop;
  E.xselection.time = R->time;
  XSendEvent(D, R->requestor, False, 0, &E);
}

static void SendPiece(void) {
  size_t N = Length - Sent < (size_t)Piece ? Length - Sent : (size_t)Piece;
  XChangeProperty(D, To, Property, Type, 8, PropModeReplace, (unsigned char*)Text + Sent, (int)N);
  Sent += N;
  Waiting = 0;
  if (N == 0) {
    Busy = 0;
    printf("end\n");
    fflush(stdout);
  }
  XFlush(D);
}

static void OnRequest(const XSelectionRequestEvent* R) {
  char* Name = XGetAtomName(D, R->target);
  printf("asked %s\n", Name != NULL ? Name : "?");
  fflush(stdout);
  if (Name != NULL) XFree(Name);
  Atom Prop = R->property != None ? R->property : R->target;
  if (R->target == Targets) {
    if (strcmp(Mode, "targets8") == 0) {
      size_t N = Length;
      unsigned char* Junk = malloc(N);
      memset(Junk, 0xFF, N);
      XChangeProperty(D, R->requestor, Prop, XA_ATOM, 8, PropModeReplace, Junk, (int)N);
      free(Junk);
    } else if (strcmp(Mode, "targets8atoms") == 0) {
      Atom List[2] = {Targets, Type};
      XChangeProperty(D, R->requestor, Prop, XA_ATOM, 8, PropModeReplace, (unsigned char*)List, (int)sizeof List);
    } else if (strcmp(Mode, "targetsint") == 0) {
      long Numbers[2] = {(long)Targets, (long)Type};
      XChangeProperty(D, R->requestor, Prop, XA_INTEGER, 32, PropModeReplace, (unsigned char*)Numbers, 2);
    } else {
      Atom List[2] = {Targets, Type};
      XChangeProperty(D, R->requestor, Prop, XA_ATOM, 32, PropModeReplace, (unsigned char*)List, 2);
    }
    Notify(R, Prop);
    return;
  }
  if (R->target != Type || strcmp(Mode, "targets8") == 0 || strcmp(Mode, "targets8atoms") == 0 ||
      strcmp(Mode, "targetsint") == 0 || Busy) {
    Notify(R, None);
    return;
  }
  if (strcmp(Mode, "badtype") == 0) {
    long Numbers[4] = {0x41414141, 0x42424242, -1, 0};
    XChangeProperty(D, R->requestor, Prop, XA_INTEGER, 32, PropModeReplace, (unsigned char*)Numbers, 4);
  } else if (strcmp(Mode, "text") == 0) {
    XChangeProperty(D, R->requestor, Prop, Type, 8, PropModeReplace, (unsigned char*)Text, (int)Length);
  } else {
    long Size = (long)Length;
    XSelectInput(D, R->requestor, PropertyChangeMask);
    XChangeProperty(D, R->requestor, Prop, Incr, 32, PropModeReplace, (unsigned char*)&Size, 1);
    To = R->requestor, Property = Prop, Sent = 0, Busy = 1, Waiting = 0;
    Asked = 0;
  }
  Notify(R, Prop);
}

int main(int Argc, char** Argv) {
  if (Argc < 2 || (D = XOpenDisplay(NULL)) == NULL) return 2;
  Mode = Argv[1];
  Clipboard = XInternAtom(D, "CLIPBOARD", False);
  Targets = XInternAtom(D, "TARGETS", False);
  Incr = XInternAtom(D, "INCR", False);
  Type = XInternAtom(D, "UTF8_STRING", False);
  if ((strcmp(Mode, "text") == 0 || strcmp(Mode, "incr") == 0) && Argc > 2) Type = XInternAtom(D, Argv[2], False);
  if (strcmp(Mode, "targets8") == 0 && Argc > 2) Length = (size_t)atol(Argv[2]);
  else if (strcmp(Mode, "slow") == 0 && Argc > 3) {
    EveryMs = atol(Argv[2]);
    Length = (size_t)atol(Argv[3]);
    Text = malloc(Length + 1);
    memset(Text, '7', Length);
    Piece = 1;
  } else if (strcmp(Mode, "badtype") != 0 && strcmp(Mode, "targetsint") != 0) {
    ReadInput();
    Piece = Argc > 3 ? atol(Argv[3]) : 4096;
  }
  Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(D, Clipboard, W, CurrentTime);
  if (XGetSelectionOwner(D, Clipboard) != W) return 3;
  printf("ready\n");
  fflush(stdout);
  long long Due = 0;
  for (;;) {
    while (XPending(D) > 0) {
      XEvent E;
      XNextEvent(D, &E);
      if (E.type == SelectionRequest) OnRequest(&E.xselectionrequest);
      else if (E.type == SelectionClear) return 0;
      else if (E.type == PropertyNotify && Busy && E.xproperty.window == To && E.xproperty.atom == Property &&
               E.xproperty.state == PropertyDelete) {
        Waiting = 1;
        Due = NowMs() + EveryMs;
        Asked = Due;
      }
    }
    if (Busy && Waiting && NowMs() >= Due) SendPiece();
    if (Busy && !Waiting && Asked != 0 && NowMs() > Asked + 1000) {
      Busy = 0;
      printf("stalled\n");
      fflush(stdout);
    }
    struct pollfd P = {ConnectionNumber(D), POLLIN, 0};
    poll(&P, 1, Busy && Waiting ? 5 : 100);
  }
}
