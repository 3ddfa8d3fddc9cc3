// The window resizes freely, as the window manager or the user sizes it, and
// every control keeps its place and size from the top-left corner.
#include <vector>

#include "tests/forms/Form1Fixture.h"
// After the tests' headers: the X headers define names such as None and Bool.
#include <FL/x.H>
#include <X11/Xutil.h>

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
