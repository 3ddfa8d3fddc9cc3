// TForm1 on a screen denser than its design: run in a display of 192 (and 144)
// pixels per inch, or on a desktop scaled to 192 through Xft.dpi, every position,
// size and font height scales by density/96, rounded to the nearest pixel.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <cmath>
#include <cstdlib>

#include "tests/forms/Form1Design.h"
#include "tests/forms/Form1Fixture.h"

namespace {

int PpiFrom(const char* Variable, int Otherwise) {
  const char* Value = std::getenv(Variable);
  return Value != nullptr ? std::atoi(Value) : Otherwise;
}
// The density of the display the test was started in (given by CTest): the
// desktop's, and the one the server gives from the screen's size (the same
// unless the desktop's scale comes from Xft.dpi).
int ScreenPpi() { return PpiFrom("NIZ_SCREEN_PPI", 0); }
int ServerPpi() { return PpiFrom("NIZ_SERVER_PPI", ScreenPpi()); }

int ScaledFromDesign(int Design) { return static_cast<int>(std::floor(Design * ScreenPpi() / 96.0 + 0.5)); }

TRect ScaledFromDesign(const TRect& R) {
  return {ScaledFromDesign(R.Left), ScaledFromDesign(R.Top), ScaledFromDesign(R.Width), ScaledFromDesign(R.Height)};
}

class TDensityTest : public TForm1Test {};

}  // namespace

TEST_F(TDensityTest, FormTakesTheScreensDensity) {
  ASSERT_GT(ScreenPpi(), 96) << "run in a display denser than the design";
  float H = 0, V = 0;
  Fl::screen_dpi(H, V);
  EXPECT_NEAR(H, ServerPpi(), 1.5) << "the display was started as the test says";
  EXPECT_EQ(Form->PixelsPerInch(), ScreenPpi());
  EXPECT_EQ(Window()->w(), ScaledFromDesign(696));
  EXPECT_EQ(Window()->h(), ScaledFromDesign(480));
  EXPECT_EQ(Form->Width(), 696) << "the design values stay as designed";
  EXPECT_EQ(Form->Height(), 480);
}

TEST_F(TDensityTest, EveryControlsPlaceAndSizeScale) {
  ASSERT_EQ(Form->Controls().size(), std::size(Designed));
  for (size_t I = 0; I < std::size(Designed); ++I) {
    TControl* C = Form->Controls()[I];
    SCOPED_TRACE(C->Name);
    EXPECT_EQ((TRect{C->Left(), C->Top(), C->Width(), C->Height()}), Designed[I].Rect);
    EXPECT_EQ(RectOf(WidgetOf(C)), ScaledFromDesign(Designed[I].Rect));
  }
}

TEST_F(TDensityTest, FontHeightsScale) {
  const int Size = ScaledFromDesign(11);
  for (TControl* C : Form->Controls()) {
    SCOPED_TRACE(C->Name);
    EXPECT_EQ(C->Font().Height, -11);
    EXPECT_EQ(WidgetOf(C)->labelsize(), Size);
    if (auto* Input = dynamic_cast<Fl_Input*>(WidgetOf(C))) {
      EXPECT_EQ(Input->textsize(), Size);
    }
  }
  auto* Group = static_cast<Fl_Group*>(WidgetOf(Form->RadioGroup1));
  for (int I = 0; I < Group->children(); ++I) EXPECT_EQ(Group->child(I)->labelsize(), Size);
}

TEST_F(TDensityTest, ResultBoxesStayOnTheLinesOfTheirItems) { ExpectBoxesOnTheLinesOfTheirItems(*Form); }

TEST_F(TDensityTest, ScaledControlsTakeClicks) {
  Kreiraj("6");
  EXPECT_EQ(Form->Edit2->Text().substr(0, 3), "   ");
  ClickItem(1);
  EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 1);
  Click(WidgetOf(Form->Button2));
  EXPECT_NE(Form->Edit4->Text(), "");
}
