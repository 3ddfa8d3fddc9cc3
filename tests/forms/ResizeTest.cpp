// The window resizes freely, as the window manager or the user sizes it, and
// every control keeps its place and size from the top-left corner.
#include <vector>

#include "tests/forms/Form1Fixture.h"
// After the tests' headers: the X headers define names such as None and Bool.
// FLTK's record of a shown window (its back buffer) is for its internals only.
#define FL_INTERNALS
#include <FL/x.H>
#include <X11/Xutil.h>
#include <X11/extensions/Xdbe.h>

TEST_F(TForm1Test, ResizingKeepsEveryControlsPlaceAndSize) {
  std::vector<TRect> Before;
  for (TControl* C : Form->Controls()) Before.push_back(RectOf(WidgetOf(C)));
  const struct {
    int Width, Height;
  } Sizes[] = {{1000, 760}, {300, 200}, {696, 480}};
  for (const auto& Size : Sizes) {
    SCOPED_TRACE(Size.Width);
    XResizeWindow(fl_display, fl_xid(Window()), static_cast<unsigned>(Size.Width), static_cast<unsigned>(Size.Height));
    ASSERT_TRUE(PumpUntil([&] { return Window()->w() == Size.Width && Window()->h() == Size.Height; }));
    Settle();
    for (size_t I = 0; I < Before.size(); ++I)
      EXPECT_EQ(RectOf(WidgetOf(Form->Controls()[I])), Before[I]) << Form->Controls()[I]->Name;
  }
}

TEST_F(TForm1Test, WindowManagerMayResizeTheWindow) {
  XSizeHints Hints{};
  long Supplied = 0;
  ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(Window()), &Hints, &Supplied), 0);
  if ((Hints.flags & PMaxSize) != 0) {
    EXPECT_GT(Hints.max_width, Window()->w());
    EXPECT_GT(Hints.max_height, Window()->h());
  }
  if ((Hints.flags & PMinSize) != 0) {
    EXPECT_LT(Hints.min_width, Window()->w());
    EXPECT_LT(Hints.min_height, Window()->h());
  }
}

// X draws no window larger than 32,767 pixels, and a server frees the double
// buffer of a window it has no memory for at a new size: after such a size
// and back, the window draws what it shows, and again after it is unmapped
// and mapped.
TEST_F(TForm1Test, AfterASizeBeyondWhatXDrawsTheWindowDrawsAgain) {
  const int W = Window()->w(), H = Window()->h();
  // The box's widget as it is now: "kreiraj" makes Edit2 a list box, a widget of its own.
  auto ListPixels = [&] {
    const Fl_Widget* List = WidgetOf(Form->Edit2);
    return PixelsIn(Window(), List->x() + 2, List->y() + 2, List->w() - 4, List->h() - 4);
  };
  const std::vector<uint32_t> Empty = ListPixels();
  // Wide only, so that the buffer of the largest width drawn stays small.
  XResizeWindow(fl_display, fl_xid(Window()), 40000, 200);
  ASSERT_TRUE(PumpUntil([&] { return Window()->w() > W; }));
  Settle();
  EXPECT_EQ(Window()->w(), 32767);
  XWindowAttributes OnScreen;
  ASSERT_NE(XGetWindowAttributes(fl_display, fl_xid(Window()), &OnScreen), 0);
  EXPECT_EQ(OnScreen.width, 32767);
  XSizeHints Hints{};
  long Supplied = 0;
  ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(Window()), &Hints, &Supplied), 0);
  EXPECT_TRUE((Hints.flags & PMaxSize) != 0 && Hints.max_width <= 32767 && Hints.max_height <= 32767);

  // What the server does at a size it has no memory for (40000 x 40000 on
  // the tests' display, a buffer of 6 GB): it frees the window's buffer.
  int Event = 0, Error = 0;
  if (XdbeQueryExtension(fl_display, &Event, &Error) != 0 && Fl_X::i(Window())->other_xid != 0)
    XdbeDeallocateBackBufferName(fl_display, Fl_X::i(Window())->other_xid);
  XResizeWindow(fl_display, fl_xid(Window()), static_cast<unsigned>(W), static_cast<unsigned>(H));
  ASSERT_TRUE(PumpUntil([&] { return Window()->w() == W && Window()->h() == H; }));
  Settle();
  Kreiraj("3");
  EXPECT_NE(ListPixels(), Empty) << "the list was not drawn";
  const std::vector<uint32_t> Listed = ListPixels();
  XUnmapWindow(fl_display, fl_xid(Window()));
  ASSERT_TRUE(PumpUntil([&] {
    XWindowAttributes A;
    return XGetWindowAttributes(fl_display, fl_xid(Window()), &A) != 0 && A.map_state == IsUnmapped;
  }));
  XMapWindow(fl_display, fl_xid(Window()));
  ASSERT_TRUE(WaitOnScreen(Window()));
  Settle();
  EXPECT_EQ(ListPixels(), Listed) << "the list is not drawn after the window was mapped again";
}
