// What the user sees of the edit box's menu and of the radio items, measured on
// the screen's pixels at the desktop's density: the shortcuts in a column aligned
// on its right edge with a clear gap after the longest caption in every language,
// rows with a desktop menu's padding; the radio indicators at the platform's size,
// the checked dot plain to see, the caption clear of the indicator.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/forms/fltk/EditTesting.h"
#include "tests/forms/Form1Fixture.h"

namespace {

int Ppi() {
  const char* Value = std::getenv("NIZ_SCREEN_PPI");
  return Value != nullptr ? std::atoi(Value) : 96;
}
int S(int Pixels) { return static_cast<int>(std::floor(Pixels * Ppi() / 96.0 + 0.5)); }

// Ink: a pixel that differs clearly from the background it is drawn on.
bool Ink(uint32_t Pixel, uint32_t Background) {
  for (int Shift : {0, 8, 16}) {
    const int A = static_cast<int>((Pixel >> Shift) & 0xFF), B = static_cast<int>((Background >> Shift) & 0xFF);
    if (std::abs(A - B) > 60) return true;
  }
  return false;
}

// The ink of one row of a picture: its columns and its top and bottom lines.
struct TInk {
  std::vector<int> Columns;
  int Top = -1, Bottom = -1;
};

TInk InkIn(const std::vector<uint32_t>& Pixels, int Width, int Left, int Right, int Top, int Height,
           uint32_t Background) {
  TInk Found;
  for (int X = Left; X < Right; ++X) {
    bool Any = false;
    for (int Y = Top; Y < Top + Height; ++Y) {
      if (!Ink(Pixels[static_cast<size_t>(Y * Width + X)], Background)) continue;
      Any = true;
      if (Found.Top < 0 || Y < Found.Top) Found.Top = Y;
      Found.Bottom = std::max(Found.Bottom, Y);
    }
    if (Any) Found.Columns.push_back(X);
  }
  return Found;
}

struct TLanguage {
  const char* Lang;
  const char* SelectAll;
};

}  // namespace

TEST_F(TForm1Test, MenuColumnsAndRowsAtTheDesktopsDensity) {
  const TLanguage Languages[] = {{"en_US.UTF-8", "Select All"},
                                 {"sr_RS.UTF-8@latin", "Izaberi sve"},
                                 {"sr_RS.UTF-8", "Изабери све"}};
  for (const TLanguage& L : Languages) {
    SCOPED_TRACE(L.Lang);
    setenv("LANG", L.Lang, 1);
    UseMessageCatalogs(NIZ_TEST_CATALOG_DIR);
    Form->Edit1->SetText("");
    Click(WidgetOf(Form->Edit1));
    TypeText("12");
    PressKey("Left", mkShift);

    std::vector<TEditMenuItem> Items;
    std::vector<uint32_t> Pixels;
    int W = 0, H = 0;
    SetEditMenuWatcher([&](TEditMenuView& View) {
      auto* Menu = static_cast<Fl_Window*>(View.Handle());
      if (WaitOnScreen(Menu)) {
        PumpUntil([&] { return View.ClipboardAnswered(); }, 5);
        Items = View.Items();
        W = Menu->w(), H = Menu->h();
        Pixels = PixelsIn(Menu, 0, 0, W, H);
      }
      PressKey("Escape");
    });
    Click(WidgetOf(Form->Edit1), 3);
    SetEditMenuWatcher({});
    ASSERT_EQ(Items.size(), 7u);
    ASSERT_EQ(Items.back().Caption, L.SelectAll);

    std::vector<int> CaptionLefts, ShortcutRights;
    for (const TEditMenuItem& Item : Items) {
      SCOPED_TRACE(Item.Caption);
      // A desktop menu's row: at least 16 pixels at 96 per inch for the text and
      // 4 above and below it, at any density.
      EXPECT_GE(Item.RowHeight, S(22));
      const uint32_t Background = Pixels[static_cast<size_t>((Item.RowTop + 1) * W + W / 2)];
      const TInk Row = InkIn(Pixels, W, S(1), W - S(1), Item.RowTop, Item.RowHeight, Background);
      ASSERT_GE(Row.Columns.size(), 4u) << "the row shows its caption and shortcut";
      EXPECT_GE(Row.Top - Item.RowTop, S(3)) << "room above the text";
      EXPECT_GE(Item.RowTop + Item.RowHeight - 1 - Row.Bottom, S(3)) << "room below the text";
      // The caption and the shortcut: the ink on either side of the widest gap.
      size_t Split = 1;
      for (size_t I = 1; I < Row.Columns.size(); ++I)
        if (Row.Columns[I] - Row.Columns[I - 1] > Row.Columns[Split] - Row.Columns[Split - 1]) Split = I;
      const int CaptionRight = Row.Columns[Split - 1], ShortcutLeft = Row.Columns[Split];
      EXPECT_GE(ShortcutLeft - CaptionRight - 1, S(16))
          << "a clear gap between the caption and its shortcut " << Item.Shortcut;
      CaptionLefts.push_back(Row.Columns.front());
      ShortcutRights.push_back(Row.Columns.back());
      EXPECT_GE(Row.Columns.front(), S(6)) << "padding before the caption";
      EXPECT_LE(Row.Columns.back(), W - 1 - S(6)) << "padding after the shortcut";
    }
    // One column of captions on the left, one of shortcuts on the right; the
    // glyphs' own sides differ by a pixel or two.
    const auto [LeftMin, LeftMax] = std::minmax_element(CaptionLefts.begin(), CaptionLefts.end());
    const auto [RightMin, RightMax] = std::minmax_element(ShortcutRights.begin(), ShortcutRights.end());
    EXPECT_LE(*LeftMax - *LeftMin, S(2) + 1) << "captions aligned on their left";
    EXPECT_LE(*RightMax - *RightMin, S(2) + 1) << "shortcuts aligned on their right";
    // The menu's own padding above the first row and below the last.
    EXPECT_GE(Items.front().RowTop, S(4));
    EXPECT_GE(H - (Items.back().RowTop + Items.back().RowHeight), S(4));
  }
  unsetenv("LANG");
  UseMessageCatalogs(NIZ_TEST_CATALOG_DIR);
}


TEST_F(TForm1Test, RadioIndicatorsAtThePlatformsSizeWithAPlainDotClearOfTheCaption) {
  Form->RadioGroup1->SetItemIndex(1);
  Settle();
  auto Luma = [](uint32_t P) { return (((P >> 16) & 0xFF) * 3 + ((P >> 8) & 0xFF) * 6 + (P & 0xFF)) / 10; };
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE("item " + std::to_string(I));
    Fl_Widget* Item = ItemWidget(I);
    // The indicator and the caption's start: left of the result box on the line.
    const int W = std::min(Item->w(), S(120)), H = Item->h();
    const std::vector<uint32_t> Pixels = PixelsIn(Window(), Item->x(), Item->y(), W, H);
    const TInk Ink = InkIn(Pixels, W, 0, W, 0, H, Pixels[0]);
    ASSERT_FALSE(Ink.Columns.empty());
    // The indicator: the first run of columns with ink.
    size_t End = 1;
    while (End < Ink.Columns.size() && Ink.Columns[End] == Ink.Columns[End - 1] + 1) ++End;
    const int Left = Ink.Columns.front(), Right = Ink.Columns[End - 1];
    const TInk Indicator = InkIn(Pixels, W, Left, Right + 1, 0, H, Pixels[0]);
    const int Slack = Ppi() > 96 ? 1 : 0;  // a circle's edge at a scaled size
    EXPECT_NEAR(Right - Left + 1, S(13), Slack) << "the indicator's width";
    EXPECT_NEAR(Indicator.Bottom - Indicator.Top + 1, S(13), Slack) << "the indicator's height";
    ASSERT_LT(End, Ink.Columns.size()) << "a caption after the indicator";
    EXPECT_GE(Ink.Columns[End] - Right - 1, std::max(2, S(3))) << "a clear gap before the caption";
    // Its middle: a dark dot on a light ground when checked, light when not.
    const int CX = (Left + Right) / 2, CY = (Indicator.Top + Indicator.Bottom) / 2;
    int DotWidth = 0;
    for (int X = Left; X <= Right; ++X) DotWidth += Luma(Pixels[static_cast<size_t>(CY * W + X)]) < 80 ? 1 : 0;
    const uint32_t Middle = Pixels[static_cast<size_t>(CY * W + CX)];
    if (I == 1) {
      EXPECT_LT(Luma(Middle), 80) << "the checked dot";
      EXPECT_GE(DotWidth, S(4)) << "a dot plain to see";
      const uint32_t Ground = Pixels[static_cast<size_t>(CY * W + Left + std::max(2, S(3)))];
      EXPECT_GT(Luma(Ground), 200) << "around the dot the indicator's light ground";
    } else {
      EXPECT_GT(Luma(Middle), 200) << "no dot in an item not checked";
    }
  }
}
