// The Windows backend under wine: the real TForm1 on the system's controls, its
// layout, its handlers, the edit boxes' editing, the dialog keys and the names a
// screen reader reads, driven with the messages the system would send.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/forms/win32/Testing.h"
#include "window/Unit1.h"

namespace {

using namespace forms::testing;

// One form for all the tests, the application's main form as in the program,
// each test starting from its first state: without a window manager wine waits
// two seconds for one whenever a shown window goes.
class TWin32Form1Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Application->Initialize();
    Application->CreateForm(Shared);
    Shared->Show();
  }
  static void TearDownTestSuite() {
    delete Shared;
    Shared = nullptr;
  }
  void SetUp() override {
    Form = Shared;
    for (TEdit* Edit : {Form->Edit1, Form->Edit2, Form->Edit3, Form->Edit4, Form->Edit5, Form->Edit6}) Edit->SetText("");
    Form->RadioGroup1->SetItemIndex(-1);
    ASSERT_TRUE(Form->Edit1->TakeFocus());
  }
  static inline TForm1* Shared = nullptr;
  TForm1* Form = nullptr;
};

std::vector<int> Numbers(const std::string& List) {
  std::istringstream In(List);
  std::vector<int> Values;
  for (int V; In >> V;) Values.push_back(V);
  return Values;
}

TEST_F(TWin32Form1Test, ControlsStandWhereTheDescriptionPutsThemAtNinetySixPerInch) {
  ASSERT_EQ(Form->PixelsPerInch(), 96) << "the tests' prefix runs at 96 per inch";
  const struct {
    TControl* Control;
    TBounds Bounds;
  } Cases[] = {
      {Form->Edit1, {176, 24, 41, 21}},   {Form->Button1, {328, 24, 73, 25}},   {Form->Edit2, {24, 80, 617, 21}},
      {Form->RadioGroup1, {32, 160, 553, 137}}, {Form->Edit3, {160, 184, 401, 21}}, {Form->Edit6, {512, 264, 49, 21}},
      {Form->Button2, {48, 368, 137, 41}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Control->Name);
    const TBounds B = BoundsOf(*Case.Control);
    EXPECT_EQ(B.Left, Case.Bounds.Left);
    EXPECT_EQ(B.Top, Case.Bounds.Top);
    EXPECT_EQ(B.Width, Case.Bounds.Width);
    EXPECT_EQ(B.Height, Case.Bounds.Height);
    EXPECT_EQ(FontFaceOf(*Case.Control), "MS Sans Serif");
    EXPECT_EQ(FontHeightOf(*Case.Control), -11);
  }
  // A label is at least as wide as designed, and as wide as its caption.
  EXPECT_GE(BoundsOf(*Form->Label1).Width, 119);
}

TEST_F(TWin32Form1Test, ControlsKeepTheirPlaceWhenTheFormIsResized) {
  const TBounds Before = BoundsOf(*Form->Edit2);
  for (const auto& [Width, Height] : {std::pair{300, 200}, std::pair{1200, 900}, std::pair{696, 480}}) {
    ResizeForm(*Form, Width, Height);
    const TBounds After = BoundsOf(*Form->Edit2);
    EXPECT_EQ(After.Left, Before.Left);
    EXPECT_EQ(After.Top, Before.Top);
    EXPECT_EQ(After.Width, Before.Width);
    EXPECT_EQ(After.Height, Before.Height);
  }
}

// Design values on half pixels at 144 per inch round away from zero, as the
// Linux build scales them.
TEST_F(TWin32Form1Test, AnotherDensityScalesTheLayoutAndTheFontsAndBack) {
  ChangeDensity(*Form, 144);
  EXPECT_EQ(Form->PixelsPerInch(), 144);
  const TBounds Edit1 = BoundsOf(*Form->Edit1);
  EXPECT_EQ(Edit1.Left, 264);
  EXPECT_EQ(Edit1.Top, 36);
  EXPECT_EQ(Edit1.Width, 62);   // 61.5
  EXPECT_EQ(Edit1.Height, 32);  // 31.5
  EXPECT_EQ(FontHeightOf(*Form->Edit1), -17);  // -16.5
  EXPECT_EQ(FontHeightOf(*Form->RadioGroup1), -17);
  EXPECT_EQ(BoundsOf(*Form->Button2).Width, 206);  // 205.5
  ChangeDensity(*Form, 96);
  EXPECT_EQ(BoundsOf(*Form->Edit1).Width, 41);
  EXPECT_EQ(FontHeightOf(*Form->Edit1), -11);
}

TEST_F(TWin32Form1Test, TheTitleIsTheExecutablesName) { EXPECT_EQ(Application->Title(), "forms_win32_test"); }

TEST_F(TWin32Form1Test, BothClickHandlersRunFromTheButtonsPresses) {
  Form->Edit1->SetText("7");
  ClickButton(*Form->Button1);
  const std::string List = Form->Edit2->Text();
  ASSERT_EQ(List.substr(0, 1), " ");
  const std::vector<int> Values = Numbers(List);
  ASSERT_EQ(Values.size(), 7u);
  ASSERT_EQ(ElementCount, 7);
  for (size_t I = 0; I < Values.size(); ++I) EXPECT_EQ(Values[I], Elements[I]);

  Form->RadioGroup1->SetItemIndex(2);
  ClickButton(*Form->Button2);
  int Max = Values[0];
  for (size_t I = 0; I < Values.size(); I += 2) Max = std::max(Max, Values[I]);
  EXPECT_EQ(Form->Edit5->Text(), std::to_string(Max));
}

// The caption is the title by the executable's name (this test's), the text the
// message with its period, the stop icon and OK, the form disabled meanwhile;
// the array stays as it was.
TEST_F(TWin32Form1Test, ARefusedCountShowsTheSystemsErrorBoxModalToTheForm) {
  Form->Edit1->SetText("4");
  ClickButton(*Form->Button1);
  const std::string List = Form->Edit2->Text();
  // Each box that goes costs two seconds without a window manager: two of them.
  for (const std::string& Count : {std::string("\xC5\xBD""abc"), std::string("-1")}) {
    Form->Edit1->SetText(Count);
    const TBoxSeen Box = CloseMessageBoxOf(*Form, [&] { ClickButton(*Form->Button1); });
    ASSERT_TRUE(Box.Seen) << Count;
    EXPECT_EQ(Box.Caption, "forms_win32_test");
    EXPECT_EQ(Box.Text, Count == "-1" ? std::string("Range check error.") : "'" + Count + "' is not a valid integer value.");
    EXPECT_EQ(Box.Buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(Box.StopIcon);
    EXPECT_TRUE(Box.OwnerDisabled);
    EXPECT_EQ(Form->Edit2->Text(), List);
    EXPECT_EQ(ElementCount, 4);
  }
}

TEST_F(TWin32Form1Test, TextsGoThroughUtf16Unchanged) {
  for (const std::string& Text : std::vector<std::string>{"", "12", "\xC5\xBD""eljko \xE2\x82\xAC \xF0\x9F\x98\x80"}) {
    Form->Edit3->SetText(Text);
    EXPECT_EQ(Form->Edit3->Text(), Text);
  }
}

// The EDIT takes no more than 32,767 typed or pasted characters unless told.
TEST_F(TWin32Form1Test, ABoxTakesMoreThanTheEditsDefaultLimit) {
  TEdit& Edit = *Form->Edit3;
  Edit.SetText(std::string(32767, '9'));
  ASSERT_TRUE(Edit.TakeFocus());
  TypeInto(Edit, u"8");
  ASSERT_TRUE(SetClipboardUnits(u"77"));
  PasteInto(Edit);
  EXPECT_EQ(Edit.Text(), "877" + std::string(32767, '9'));
}

TEST_F(TWin32Form1Test, TypingBackspaceUndoAndRedoGoThroughTheHistory) {
  TEdit& Edit = *Form->Edit1;
  Edit.SetText("");
  EXPECT_FALSE(MenuCanUndo(Edit));
  TypeInto(Edit, u"123");
  TypeInto(Edit, u"\x08");  // Backspace
  EXPECT_EQ(Edit.Text(), "12");
  EXPECT_TRUE(MenuCanUndo(Edit));
  TypeInto(Edit, u"\x1A");  // Ctrl+Z: the Backspace
  EXPECT_EQ(Edit.Text(), "123");
  MenuUndo(Edit);  // the menu's Undo: the typed run
  EXPECT_EQ(Edit.Text(), "");
  EXPECT_FALSE(MenuCanUndo(Edit));
  TypeInto(Edit, u"\x19");  // Ctrl+Y
  EXPECT_EQ(Edit.Text(), "123");
  // A text the program sets has nothing to go back to.
  Edit.SetText("9");
  EXPECT_FALSE(MenuCanUndo(Edit));
  TypeInto(Edit, u"\x07\x1B");  // no other control character goes in
  EXPECT_EQ(Edit.Text(), "9");
}

TEST_F(TWin32Form1Test, APasteKeepsTheFirstLineAndRepairsHalvesOfPairs) {
  TEdit& Edit = *Form->Edit1;
  const struct {
    std::u16string Clipboard;
    std::string Text;
  } Cases[] = {
      {u"12", "12"},
      {u" 1\t2 \r\nsecond", " 1\t2 "},
      {u"3\nsecond", "3"},
      {u"a\xD800z", "a\xEF\xBF\xBDz"},             // a first half alone
      {u"\xDC00", "\xEF\xBF\xBD"},                  // a second half alone
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},        // a whole pair
      {u"\nsecond", ""},
  };
  for (const auto& Case : Cases) {
    Edit.SetText("");
    ASSERT_TRUE(SetClipboardUnits(Case.Clipboard));
    PasteInto(Edit);
    EXPECT_EQ(Edit.Text(), Case.Text);
    if (!Case.Text.empty()) {
      MenuUndo(Edit);
      EXPECT_EQ(Edit.Text(), "") << "the paste is one step";
    }
  }
}

TEST_F(TWin32Form1Test, DialogKeysMoveInTabOrderAndAmongTheItems) {
  ASSERT_EQ(FocusedControl(*Form), Form->Edit1);
  const TDialogKey Tab = TDialogKey::Tab;
  EXPECT_TRUE(PressDialogKey(Tab));
  EXPECT_EQ(FocusedControl(*Form), Form->Button1);
  PressDialogKey(Tab);
  EXPECT_EQ(FocusedControl(*Form), Form->Edit2);
  PressDialogKey(Tab);
  EXPECT_EQ(FocusedControl(*Form), Form->RadioGroup1);
  // The first item has the focus while none is checked; arrows check the item
  // they reach, round the ends.
  for (const int Expected : {1, 2, 3, 0, 1}) {
    PressDialogKey(TDialogKey::Down);
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), Expected);
  }
  PressDialogKey(TDialogKey::Up);
  PressDialogKey(TDialogKey::Up);
  EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 3);
  EXPECT_EQ(FocusedControl(*Form), Form->RadioGroup1);
  PressDialogKey(TDialogKey::ShiftTab);
  EXPECT_EQ(FocusedControl(*Form), Form->Edit2);
  // An arrow in an edit box moves its caret only.
  EXPECT_FALSE(PressDialogKey(TDialogKey::Up));
  EXPECT_EQ(FocusedControl(*Form), Form->Edit2);
  // Enter presses the focused button.
  Form->Edit1->SetText("3");
  PressDialogKey(TDialogKey::ShiftTab);
  EXPECT_EQ(FocusedControl(*Form), Form->Button1);
  PressDialogKey(TDialogKey::Enter);
  EXPECT_EQ(Numbers(Form->Edit2->Text()).size(), 3u);
}

TEST_F(TWin32Form1Test, EachEditBoxIsNamedByWhatStandsOnItsRow) {
  const struct {
    TEdit* Edit;
    std::string Name;
  } Cases[] = {
      {Form->Edit1, "unesi broj elemenata niza"}, {Form->Edit2, "forms_win32_test"},
      {Form->Edit3, "opadajuci redosled"},         {Form->Edit4, "zbir deljivih sa 3 na parnim mestima"},
      {Form->Edit5, "max na neparnim mestima"},    {Form->Edit6, "srednja vrednost niza"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(AccessibleNameOf(*Case.Edit), Case.Name) << Case.Edit->Name;
}

}  // namespace
