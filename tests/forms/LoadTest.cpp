// TForm1 as its description builds it: every control's class, place, caption,
// tab order and font, the colours as drawn, the items, and the result boxes
// in front of the radio group.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <string>
#include <vector>

#include "tests/forms/Form1Design.h"
#include "tests/forms/Form1Fixture.h"

namespace {

// The description keeps red in the lowest byte and PixelAt gives it in the highest, so the outer
// bytes change places: C7 98 92 becomes 92 98 C7.
constexpr uint32_t WindowRgb = 0x9298C7;  // 13080722 = 0x00C79892 as BBGGRR
constexpr uint32_t GroupRgb = 0xCB98E7;   // 15177931 = 0x00E798CB as BBGGRR

}  // namespace

TEST_F(TForm1Test, EveryControlHasItsClassPlaceCaptionAndTabOrder) {
  const auto& Controls = Form->Controls();
  // One index walks Controls, Designed and Fields together, so a differing count has to stop the
  // test before the loop.
  ASSERT_EQ(Controls.size(), std::size(Designed));
  // The order here must be that of Designed; a new control goes into both at the same place.
  TControl* const Fields[] = {Form->Label1, Form->Edit1, Form->Button1, Form->Edit2, Form->RadioGroup1,
                              Form->Edit3,  Form->Edit4, Form->Edit5,   Form->Edit6, Form->Button2};
  for (size_t I = 0; I < Controls.size(); ++I) {
    const TDesigned& D = Designed[I];
    TControl* C = Controls[I];
    SCOPED_TRACE(D.Name);
    EXPECT_EQ(C->Name, D.Name);
    EXPECT_EQ(Fields[I], C) << "the published field is bound to its control";
    EXPECT_EQ(ClassOf(C), D.Class);
    EXPECT_EQ((TRect{C->Left(), C->Top(), C->Width(), C->Height()}), D.Rect);
    EXPECT_EQ(RectOf(WidgetOf(C)), D.Rect) << "on screen at 96 pixels per inch";
    EXPECT_EQ(WidgetOf(C)->window(), Window()) << "a child of the window itself";
    EXPECT_EQ(WidgetOf(C)->parent(), Window());
    EXPECT_EQ(C->TabOrder(), D.TabOrder);
    // An edit box has text where the others have a caption. Both the control and its widget are
    // asked, so a value that reached just one of them is noticed.
    if (auto* Edit = dynamic_cast<TEdit*>(C)) {
      EXPECT_EQ(Edit->Text(), "");
      EXPECT_STREQ(static_cast<Fl_Input*>(WidgetOf(C))->value(), "");
    } else {
      EXPECT_EQ(C->Caption(), D.Caption);
      if (dynamic_cast<TRadioGroup*>(C) == nullptr) {  // the group draws its caption on its frame
        EXPECT_STREQ(WidgetOf(C)->label(), D.Caption);
      }
    }
  }
}

TEST_F(TForm1Test, WindowHasItsPlaceSizeAndCaption) {
  EXPECT_EQ(Form->Name, "Form1");
  EXPECT_EQ(Form->Caption(), "Form1");
  EXPECT_STREQ(Window()->label(), "Form1");
  EXPECT_EQ((TRect{Form->Left(), Form->Top(), Form->Width(), Form->Height()}), (TRect{192, 114, 696, 480}));
  // No window manager draws a frame here: the client area takes the whole size.
  EXPECT_EQ(RectOf(Window()), (TRect{192, 114, 696, 480}));
  EXPECT_EQ(Form->PixelsPerInch(), 96);
}

TEST_F(TForm1Test, EveryControlTakesTheWindowsFont) {
  // The window's own font number is the measure, so the test holds whatever number FLTK gave the
  // font.
  const Fl_Font WindowFont = Window()->labelfont();
  EXPECT_EQ(Form->Font().Name, "MS Sans Serif");
  // A negative height is the size of the characters without the leading above them, so -11 becomes
  // a widget size of 11 at 96 pixels per inch.
  EXPECT_EQ(Form->Font().Height, -11);
  for (TControl* C : Form->Controls()) {
    SCOPED_TRACE(C->Name);
    EXPECT_EQ(C->Font().Name, "MS Sans Serif");
    EXPECT_EQ(C->Font().Height, -11);
    Fl_Widget* W = WidgetOf(C);
    EXPECT_EQ(W->labelfont(), WindowFont);
    EXPECT_EQ(W->labelsize(), 11);
    // An input draws its content in a text font kept apart from its label font, so both are
    // compared.
    if (auto* Input = dynamic_cast<Fl_Input*>(W)) {
      EXPECT_EQ(Input->textfont(), WindowFont);
      EXPECT_EQ(Input->textsize(), 11);
    }
  }
  // The radio items are children of the group's widget and not entries of Controls(), so the loop
  // above does not reach them.
  auto* Group = static_cast<Fl_Group*>(WidgetOf(Form->RadioGroup1));
  for (int I = 0; I < Group->children(); ++I) {
    EXPECT_EQ(Group->child(I)->labelfont(), WindowFont);
    EXPECT_EQ(Group->child(I)->labelsize(), 11);
  }
}

TEST_F(TForm1Test, ColoursAreDrawn) {
  EXPECT_EQ(Form->Color(), 13080722);
  EXPECT_EQ(Form->RadioGroup1->Color(), 15177931);
  EXPECT_FALSE(Form->RadioGroup1->ParentColor());
  // The window where no control lies, and inside the radio group right of its
  // items and result boxes.
  EXPECT_EQ(PixelAt(Window(), 8, 8), WindowRgb);
  // Close to the lower right corner of the 696 by 480 window; with the point at 8, 8 it shows the
  // colour reaching both ends.
  EXPECT_EQ(PixelAt(Window(), 680, 460), WindowRgb);
  EXPECT_EQ(PixelAt(Window(), 575, 230), GroupRgb);
  EXPECT_EQ(PixelAt(Window(), 300, 290), GroupRgb);
  // A result box over the group is drawn like an edit box outside it.
  const uint32_t EditRgb = PixelAt(Window(), 24 + 600, 80 + 10);
  // Without this the loop below would also pass if each box were drawn in the group's colour.
  EXPECT_NE(EditRgb, GroupRgb);
  for (TEdit* Box : {Form->Edit3, Form->Edit4, Form->Edit5, Form->Edit6}) {
    SCOPED_TRACE(Box->Name);
    Fl_Widget* W = WidgetOf(Box);
    // Six pixels in from the right edge at half height keeps clear of the box's frame, and the box
    // is still empty, so the pixel is plain background.
    EXPECT_EQ(PixelAt(Window(), W->x() + W->w() - 6, W->y() + W->h() / 2), EditRgb);
  }
}

TEST_F(TForm1Test, FourItemsInOneColumnNoneSelected) {
  EXPECT_EQ(Form->RadioGroup1->Items(), DesignedItems);
  EXPECT_EQ(Form->RadioGroup1->ItemIndex(), -1);
  auto* Group = static_cast<Fl_Group*>(WidgetOf(Form->RadioGroup1));
  // The loop below takes children 0 to 3 by index, so another count ends the test here.
  ASSERT_EQ(Group->children(), 4);
  const TRect GroupRect = RectOf(Group);
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    auto* Item = static_cast<Fl_Button*>(Group->child(I));
    EXPECT_STREQ(Item->label(), DesignedItems[static_cast<size_t>(I)].c_str());
    EXPECT_EQ(Item->value(), 0);
    // FLTK clears the other radio buttons of the same parent when one of this type is chosen,
    // which keeps the choice to one item.
    EXPECT_EQ(Item->type(), FL_RADIO_BUTTON);
    const TRect R = RectOf(Item);
    EXPECT_GE(R.Left, GroupRect.Left);
    // Left + Width is the first column past the item, so an item may touch the group's edge but
    // not cross it.
    EXPECT_LE(R.Left + R.Width, GroupRect.Left + GroupRect.Width);
    EXPECT_GE(R.Top, GroupRect.Top);
    EXPECT_LE(R.Top + R.Height, GroupRect.Top + GroupRect.Height);
    if (I > 0) {
      const TRect Above = RectOf(Group->child(I - 1));
      EXPECT_EQ(R.Left, Above.Left) << "one column";
      // Equality is allowed: items may follow each other without a gap but may not overlap.
      EXPECT_GE(R.Top, Above.Top + Above.Height) << "below the item before";
    }
  }
}

TEST_F(TForm1Test, EachResultBoxStandsOnTheLineOfItsItem) { ExpectBoxesOnTheLinesOfTheirItems(*Form); }

TEST_F(TForm1Test, ResultBoxesInFrontOfTheGroupTakeClicksAndTyping) {
  // The four texts differ, so a key that went to the wrong box shows up in the comparison.
  const std::string Typed[] = {"ab", "c1", "d2", "e3"};
  for (int I = 0; I < 4; ++I) {
    TEdit* Box = ResultBox(I);
    SCOPED_TRACE(Box->Name);
    Click(WidgetOf(Box));
    // Focus is kept in two places, FLTK's and the form's ActiveControl, and a click has to move
    // both.
    EXPECT_EQ(Fl::focus(), WidgetOf(Box));
    EXPECT_EQ(Form->ActiveControl(), Box);
    TypeText(Typed[I]);
    EXPECT_EQ(Box->Text(), Typed[I]);
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), -1) << "the click did not reach the item behind the box";
  }
  // Each box is compared right after its own typing, so the first one is read again once the other
  // three have been filled.
  EXPECT_EQ(Form->Edit3->Text(), "ab") << "typing into one box leaves the others";
}
