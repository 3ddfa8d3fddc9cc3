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
#include "window/ListViews.h"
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

namespace {

// The list box behind Edit2 once "kreiraj" has shown a list, holding Text (the
// box stays a list box whatever text it is given), with the focus.
class TWin32ListBoxTest : public TWin32Form1Test {
 protected:
  TEdit& Box(const std::string& Text) {
    if (!Form->Edit2->IsListBox()) {
      Form->Edit1->SetText("3");
      ClickButton(*Form->Button1);
    }
    TEdit& Edit = *Form->Edit2;
    Edit.SetText(Text);
    EXPECT_TRUE(Edit.TakeFocus());
    return Edit;
  }
};

TEST_F(TWin32ListBoxTest, TheListBoxTakesTheEditsPlaceFontNameAndTabOrder) {
  const TBounds Before = BoundsOf(*Form->Edit2);
  Form->Edit1->SetText("5");
  ClickButton(*Form->Button1);
  TEdit& Edit = *Form->Edit2;
  ASSERT_TRUE(Edit.IsListBox());
  EXPECT_EQ(WindowClassOf(Edit), "TListEdit");
  EXPECT_EQ(WindowClassOf(*Form->Edit1), "Edit");
  EXPECT_EQ(WindowClassOf(*Form->Edit4), "Edit");
  const TBounds After = BoundsOf(Edit);
  EXPECT_EQ(std::make_pair(After.Left, After.Top), std::make_pair(Before.Left, Before.Top));
  EXPECT_EQ(std::make_pair(After.Width, After.Height), std::make_pair(Before.Width, Before.Height));
  EXPECT_EQ(FontFaceOf(Edit), "MS Sans Serif");
  EXPECT_EQ(FontHeightOf(Edit), -11);
  // A screen reader finds an edit box under its row's name, with the list as its value.
  EXPECT_EQ(AccessibleNameOf(Edit), "forms_win32_test");
  EXPECT_EQ(AccessibleRoleOf(Edit), TextRole);
  EXPECT_EQ(AccessibleValueOf(Edit), Edit.Text());
  EXPECT_EQ(Numbers(Edit.Text()).size(), 5u);
  // Tab order: from "kreiraj" to the list box, and on to the group.
  ASSERT_TRUE(Form->Button1->TakeFocus());
  PressDialogKey(TDialogKey::Tab);
  EXPECT_EQ(FocusedControl(*Form), &Edit);
  PressDialogKey(TDialogKey::Tab);
  EXPECT_EQ(FocusedControl(*Form), Form->RadioGroup1);
  // Another density: the list box's font and place scale as the EDITs' do.
  ChangeDensity(*Form, 144);
  EXPECT_EQ(FontHeightOf(Edit), -17);
  EXPECT_EQ(BoundsOf(Edit).Width, 926);  // 925.5
  ChangeDensity(*Form, 96);
  EXPECT_EQ(FontHeightOf(Edit), -11);
  EXPECT_EQ(BoundsOf(Edit).Width, 617);
}

TEST_F(TWin32ListBoxTest, KeysMoveSelectAndDeleteAsTheEditDoes) {
  // "12 345 6": words at 0, 3 and 7.
  const struct {
    int Start, End;
    TEditKey Key;
    bool Shift, Control;
    std::string Text;
    std::pair<size_t, size_t> Selection;
  } Cases[] = {
      {0, 0, TEditKey::Right, false, false, "12 345 6", {1, 1}},
      {1, 1, TEditKey::Right, true, false, "12 345 6", {1, 2}},
      {2, 5, TEditKey::Left, false, false, "12 345 6", {2, 2}},
      {2, 5, TEditKey::Right, false, false, "12 345 6", {5, 5}},
      {0, 0, TEditKey::Right, false, true, "12 345 6", {3, 3}},  // to the next word's start
      {4, 4, TEditKey::Right, false, true, "12 345 6", {7, 7}},
      {7, 7, TEditKey::Left, false, true, "12 345 6", {3, 3}},
      {4, 4, TEditKey::Up, false, false, "12 345 6", {3, 3}},
      {4, 4, TEditKey::Down, false, false, "12 345 6", {5, 5}},
      {5, 5, TEditKey::Home, false, false, "12 345 6", {0, 0}},
      {5, 5, TEditKey::Home, true, false, "12 345 6", {0, 5}},
      {5, 5, TEditKey::End, false, false, "12 345 6", {8, 8}},
      {0, 0, TEditKey::Delete, false, false, "2 345 6", {0, 0}},
      {0, 3, TEditKey::Delete, false, false, "345 6", {0, 0}},
      {3, 3, TEditKey::Delete, true, false, "12345 6", {2, 2}},  // Shift: the character before
      {3, 3, TEditKey::Delete, false, true, "12 ", {3, 3}},      // Control: the rest of the line
      {8, 8, TEditKey::Delete, false, false, "12 345 6", {8, 8}},
  };
  for (const auto& Case : Cases) {
    TEdit& Edit = Box("12 345 6");
    SetSelection(Edit, Case.Start, Case.End);
    PressKey(Edit, Case.Key, Case.Shift, Case.Control);
    SCOPED_TRACE(std::to_string(Case.Start) + "-" + std::to_string(Case.End) + " key " +
                 std::to_string(static_cast<int>(Case.Key)) + (Case.Shift ? " shift" : "") + (Case.Control ? " ctrl" : ""));
    EXPECT_EQ(Edit.Text(), Case.Text);
    EXPECT_EQ(SelectionOf(Edit), Case.Selection);
  }
}

TEST_F(TWin32ListBoxTest, TypingBackspaceUndoAndRedoGoThroughTheSharedHistory) {
  TEdit& Edit = Box("12 345");
  EXPECT_FALSE(MenuCanUndo(Edit));
  SetSelection(Edit, 2, 2);
  TypeInto(Edit, u"ab");
  EXPECT_EQ(Edit.Text(), "12ab 345");
  TypeInto(Edit, u"\x08");  // Backspace
  EXPECT_EQ(Edit.Text(), "12a 345");
  SetSelection(Edit, 7, 7);
  TypeInto(Edit, u"\x7F");  // Ctrl+Backspace: the word before
  EXPECT_EQ(Edit.Text(), "12a ");
  TypeInto(Edit, u"\x1A");
  EXPECT_EQ(Edit.Text(), "12a 345");
  TypeInto(Edit, u"\x1A");
  EXPECT_EQ(Edit.Text(), "12ab 345");
  MenuUndo(Edit);
  EXPECT_EQ(Edit.Text(), "12 345");
  EXPECT_FALSE(MenuCanUndo(Edit));
  TypeInto(Edit, u"\x19");  // Ctrl+Y
  EXPECT_EQ(Edit.Text(), "12ab 345");
  PressKey(Edit, TEditKey::End);
  TypeInto(Edit, u"\x07\x1B\x0D\x09");  // no other control character goes in
  EXPECT_EQ(Edit.Text(), "12ab 345");
  // A pair's halves make one character; a half alone is the replacement character.
  TypeInto(Edit, u"\xD83D\xDE00" u"\xD800x");
  EXPECT_EQ(Edit.Text(), "12ab 345\xF0\x9F\x98\x80\xEF\xBF\xBDx");
  EXPECT_EQ(TextLengthOf(Edit), 12u);
  TypeInto(Edit, u"\x01");  // Ctrl+A
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{12}));
}

TEST_F(TWin32ListBoxTest, SelectionAndTextAreCountedInUtf16Units) {
  TEdit& Edit = Box("\xF0\x9F\x98\x80" "ab\xC5\xBD");  // a pair, two letters, one unit
  EXPECT_EQ(TextLengthOf(Edit), 5u);
  SetSelection(Edit, 2, 3);
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{2}, size_t{3}));
  TypeInto(Edit, u"X");
  EXPECT_EQ(Edit.Text(), "\xF0\x9F\x98\x80" "Xb\xC5\xBD");
  SetSelection(Edit, 0, -1);
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{5}));
  SetSelection(Edit, -1, 0);  // no selection, the caret kept
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{5}, size_t{5}));
  // A reader gets what it has room for; a pair that does not fit stays out.
  EXPECT_EQ(TextUnitsOf(Edit, 1), u"");
  EXPECT_EQ(TextUnitsOf(Edit, 3), u"\xD83D\xDE00X");
  EXPECT_EQ(TextUnitsOf(Edit, 100), u"\xD83D\xDE00Xb\x017D");
}

TEST_F(TWin32ListBoxTest, MouseClicksPlaceTheCaretSelectWordsAndExtend) {
  TEdit& Edit = Box("123 456");
  ClickAt(Edit, 1);
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{0}));
  ClickAt(Edit, 500);  // past the text: its end
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{7}, size_t{7}));
  ClickAt(Edit, 3, true);  // a double click: the word
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{3}));
  ClickAt(Edit, 1);
  ClickAt(Edit, 500, false, true);  // Shift: from the caret on
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{7}));
  DragIn(Edit, 500, 1);  // a drag from the end back to the start
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{7}));
  TypeInto(Edit, u"9");
  EXPECT_EQ(Edit.Text(), "9");
}

// A long list scrolls sideways with the caret, and back: a drag past the right
// edge selects on beyond what was shown.
TEST_F(TWin32ListBoxTest, TheViewFollowsTheCaretAlongALongList) {
  Form->Edit1->SetText("100000");
  ClickButton(*Form->Button1);
  TEdit& Edit = *Form->Edit2;
  ASSERT_TRUE(Edit.TakeFocus());
  const size_t Length = TextLengthOf(Edit);
  PressKey(Edit, TEditKey::End);
  ClickAt(Edit, 1);  // the first character shown is near the end now
  EXPECT_GT(SelectionOf(Edit).first, Length - 200);
  PressKey(Edit, TEditKey::Home);
  ClickAt(Edit, 1);
  EXPECT_EQ(SelectionOf(Edit).first, 0u);
  ClickAt(Edit, 600);  // near the right edge
  const size_t Edge = SelectionOf(Edit).first;
  EXPECT_GT(Edge, 50u);
  EXPECT_LT(Edge, 200u);
  DragIn(Edit, 1, 5000);
  const auto Dragged = SelectionOf(Edit);
  EXPECT_EQ(Dragged.first, 0u);
  EXPECT_GT(Dragged.second, Edge);
  // The text a reader gets is the list's, from its start.
  EXPECT_EQ(TextUnitsOf(Edit, 1), u" ");
}

TEST_F(TWin32ListBoxTest, CopiesAreRenderedWhenReadAndPastesTakeTheFirstLine) {
  Form->Edit1->SetText("20");
  ClickButton(*Form->Button1);
  TEdit& Edit = *Form->Edit2;
  ASSERT_TRUE(Edit.TakeFocus());
  const std::string List = Edit.Text();
  // An unedited part: the view's bytes, rendered on the read.
  SetSelection(Edit, 1, 30);
  CopyFrom(Edit);
  std::u16string Wanted(List.begin() + 1, List.begin() + 30);
  EXPECT_EQ(ClipboardUnits(), Wanted);
  // The copy is the list as copied, whatever the box does after.
  SetSelection(Edit, 0, 0);
  TypeInto(Edit, u"9");
  EXPECT_EQ(ClipboardUnits(), Wanted);
  // A part with edits, and a cut: gone from the box, on the clipboard, one undo step.
  SetSelection(Edit, 0, 5);
  const std::string Edited = Edit.Text();
  CutFrom(Edit);
  EXPECT_EQ(ClipboardUnits(), std::u16string(Edited.begin(), Edited.begin() + 5));
  EXPECT_EQ(Edit.Text(), Edited.substr(5));
  MenuUndo(Edit);
  EXPECT_EQ(Edit.Text(), Edited);
  // A paste keeps the first line.
  ASSERT_TRUE(SetClipboardUnits(u"7 \x017D\r\nsecond"));
  SetSelection(Edit, 0, 0);
  PasteInto(Edit);
  EXPECT_EQ(Edit.Text(), "7 \xC5\xBD" + Edited);
  MenuUndo(Edit);
  EXPECT_EQ(Edit.Text(), Edited);
}

TEST_F(TWin32ListBoxTest, AReaderGetsAPrefixOfALongListAtTheCostOfThePrefix) {
  Form->Edit1->SetText("1000000");
  ClickButton(*Form->Button1);
  TEdit& Edit = *Form->Edit2;
  const std::u16string Head = TextUnitsOf(Edit, 40);
  ASSERT_EQ(Head.size(), 40u);
  std::string Narrowed(Head.begin(), Head.end());
  const std::vector<int> Values = Numbers(Narrowed);
  ASSERT_GE(Values.size(), 8u);
  for (size_t I = 0; I + 1 < Values.size(); ++I) EXPECT_EQ(Values[I], Elements[I]);
  EXPECT_GT(TextLengthOf(Edit), 3000000u);
  // A screen reader's value is bounded, the list's start.
  const std::string Value = AccessibleValueOf(Edit);
  EXPECT_EQ(Value.size(), 65534u);
  EXPECT_EQ(Value.substr(0, 40), Narrowed);
  // The sort's list in Edit3 is a list box too.
  Form->RadioGroup1->SetItemIndex(0);
  ClickButton(*Form->Button2);
  ASSERT_TRUE(Form->Edit3->IsListBox());
  EXPECT_EQ(TextUnitsOf(*Form->Edit3, 6), u"  99  ");
}

}  // namespace

namespace {

using forms::testing::TReaderRange;
using forms::testing::TTextUnit;

// A range of the box's text pattern from unit Start to End, made as a reader
// makes one: the document's, its ends moved.
TReaderRange RangeIn(const TEdit& Edit, int Start, int End) {
  TReaderRange Range = TReaderRange::Document(Edit);
  Range.MoveEndpoint(false, TTextUnit::Character, -0x7FFFFFFF);
  Range.MoveEndpoint(true, TTextUnit::Character, -0x7FFFFFFF);
  Range.MoveEndpoint(true, TTextUnit::Character, End);
  Range.MoveEndpoint(false, TTextUnit::Character, Start);
  return Range;
}
using TOffsets = std::pair<long long, long long>;

// What a screen reader reads through UI Automation: the box as an edit box
// under its row's name, a bounded value, and the list's text from its start.
TEST_F(TWin32ListBoxTest, UIAutomationSeesAnEditBoxWithItsNameAndTheListsText) {
  Form->Edit1->SetText("10000");
  ClickButton(*Form->Button1);
  TEdit& Edit = *Form->Edit2;
  ASSERT_TRUE(Edit.TakeFocus());
  const TReaderElement Seen = ReaderElementOf(Edit);
  EXPECT_TRUE(Seen.Answered) << "WM_GETOBJECT for the root object gives the provider";
  ASSERT_TRUE(Seen.Found);
  EXPECT_EQ(Seen.Name, "forms_win32_test");
  EXPECT_EQ(Seen.ControlType, 50004);  // an edit box
  EXPECT_TRUE(Seen.Focusable);
  EXPECT_TRUE(Seen.Focused);
  EXPECT_TRUE(Seen.WindowIsTheBox);
  EXPECT_TRUE(Seen.Hosted);
  EXPECT_FALSE(Seen.ReadOnly);
  EXPECT_EQ(Seen.Value, TextUnitsOf(Edit, 65534));
  EXPECT_EQ(Seen.Value.size(), TextLengthOf(Edit));
  TReaderRange Whole = TReaderRange::Document(Edit);
  ASSERT_TRUE(Whole);
  EXPECT_EQ(Whole.Text(100), TextUnitsOf(Edit, 100));
  EXPECT_EQ(Whole.Offsets(), TOffsets(0, static_cast<long long>(TextLengthOf(Edit))));
  EXPECT_EQ(Whole.ReadOnlyAttribute(), 0);
  EXPECT_TRUE(Whole.AttributeNotSupported(40001));  // the animation style: none
  EXPECT_FALSE(ReaderElementOf(*Form->Edit4).Found) << "a system's EDIT answers for itself";
  // A word of the list is a number with the gap after it, as Ctrl+Right moves.
  const std::u16string Head = TextUnitsOf(Edit, 200);
  size_t At = 0;
  for (int Number = 0; Number < 5; ++Number) {
    At = Head.find_first_not_of(u' ', At);
    if (Number < 4) At = Head.find(u' ', At);
  }
  TReaderRange Word = RangeIn(Edit, static_cast<int>(At) + 1, static_cast<int>(At) + 1);
  Word.Expand(TTextUnit::Word);
  EXPECT_EQ(Word.Offsets().first, static_cast<long long>(At));
  const std::u16string Text = Word.Text(-1);
  EXPECT_EQ(Numbers(std::string(Text.begin(), Text.end())), std::vector<int>{Elements[4]});
  EXPECT_EQ(Text.back(), u' ');
}

// A read of any range is bounded: the largest list's whole range is billions
// of units, and a reader asks for all with -1.
TEST_F(TWin32ListBoxTest, AReadOfTheWholeTextIsBoundedAtAMillionElements) {
  Form->Edit1->SetText("1000000");
  ClickButton(*Form->Button1);
  TEdit& Edit = *Form->Edit2;
  TReaderRange Whole = TReaderRange::Document(Edit);
  ASSERT_GT(TextLengthOf(Edit), 3000000u);
  for (const int Most : {-1, 0x7FFFFFFF}) {
    const std::u16string Text = Whole.Text(Most);
    EXPECT_EQ(Whole.Result(), 0);
    EXPECT_EQ(Text.size(), size_t{1} << 20);
    EXPECT_EQ(Text.substr(0, 100), TextUnitsOf(Edit, 100));
  }
  EXPECT_EQ(Whole.Text(-2), u"");
  EXPECT_NE(Whole.Result(), 0) << "no length below -1";
  EXPECT_EQ(ReaderElementOf(Edit).Value.size(), 65534u);
  // What is on screen: the list's start, and its place, measured as drawn.
  TReaderRange Shown = TReaderRange::Visible(Edit);
  const TOffsets Seen = Shown.Offsets();
  EXPECT_EQ(Seen.first, 0);
  EXPECT_GT(Seen.second, 50);
  EXPECT_LT(Seen.second, 400);
  const std::vector<double> Box = Whole.Rectangles();
  ASSERT_EQ(Box.size(), 4u) << "one rectangle: the part on screen";
  EXPECT_GT(Box[2], 500);
  EXPECT_LE(Box[2], BoundsOf(Edit).Width);
  EXPECT_GT(Box[3], 10);
  EXPECT_EQ(Shown.Rectangles(), Box);
  TReaderRange Far = RangeIn(Edit, 1000, 2000);
  EXPECT_EQ(Far.Offsets(), TOffsets(1000, 2000));
  EXPECT_TRUE(Far.Rectangles().empty()) << "off screen";
  TReaderRange Caret = RangeIn(Edit, 5, 5);
  EXPECT_EQ(Caret.Offsets(), TOffsets(5, 5));
  EXPECT_TRUE(Caret.Rectangles().empty()) << "a caret's range";
  // A point on the line gives the place a click there would.
  EXPECT_EQ(TReaderRange::AtPoint(Edit, 1).Offsets(), TOffsets(0, 0));
  const long long Right = TReaderRange::AtPoint(Edit, BoundsOf(Edit).Width - 6).Offsets().first;
  EXPECT_GT(Right, Seen.second - 5);
  EXPECT_LE(Right, Seen.second);
  // Brought into view: the end of the list, the caret left where it was.
  TReaderRange End = RangeIn(Edit, 0, 0);
  EXPECT_EQ(End.MoveEndpoint(false, TTextUnit::Document, 1), 1);
  EXPECT_EQ(End.Offsets().first, static_cast<long long>(TextLengthOf(Edit)));
  End.ScrollIntoView(true);
  EXPECT_EQ(TReaderRange::Visible(Edit).Offsets().second, static_cast<long long>(TextLengthOf(Edit)));
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{0}, size_t{0}));
}

TEST_F(TWin32ListBoxTest, RangesExpandAndMoveByCharactersWordsAndTheLine) {
  // "12 345 6": words (with their gaps) 0-3, 3-7, 7-8.
  const struct {
    int Start, End;
    TTextUnit Unit;
    TOffsets Expanded;
  } Expansions[] = {
      {4, 4, TTextUnit::Word, {3, 7}},      {2, 2, TTextUnit::Word, {0, 3}},      {0, 5, TTextUnit::Word, {0, 3}},
      {7, 7, TTextUnit::Word, {7, 8}},      {8, 8, TTextUnit::Word, {8, 8}},      {4, 4, TTextUnit::Character, {4, 5}},
      {1, 6, TTextUnit::Character, {1, 2}}, {4, 4, TTextUnit::Line, {0, 8}},      {4, 4, TTextUnit::Paragraph, {0, 8}},
      {4, 4, TTextUnit::Document, {0, 8}},  {4, 4, TTextUnit::Format, {0, 8}},
  };
  TEdit& Edit = Box("12 345 6");
  for (const auto& Case : Expansions) {
    TReaderRange Range = RangeIn(Edit, Case.Start, Case.End);
    Range.Expand(Case.Unit);
    EXPECT_EQ(Range.Offsets(), Case.Expanded) << Case.Start << "-" << Case.End << " unit " << int(Case.Unit);
  }
  const struct {
    int Start, End;
    TTextUnit Unit;
    int Count, Moved;
    TOffsets After;
  } Moves[] = {
      {0, 0, TTextUnit::Word, 1, 1, {3, 3}},  // a caret stays a caret
      {3, 3, TTextUnit::Word, 5, 2, {8, 8}},
      {0, 3, TTextUnit::Word, 1, 1, {3, 7}},  // a range stays a whole unit
      {3, 7, TTextUnit::Word, 10, 1, {7, 8}},
      {3, 7, TTextUnit::Word, -10, -1, {0, 3}},
      {4, 6, TTextUnit::Word, 0x7FFFFFFF, 1, {7, 8}},
      {0, 1, TTextUnit::Character, 3, 3, {3, 4}},
      {3, 4, TTextUnit::Character, 0x7FFFFFFF, 4, {7, 8}},
      {3, 4, TTextUnit::Character, -0x7FFFFFFF - 1, -3, {0, 1}},
      {5, 5, TTextUnit::Character, -2, -2, {3, 3}},
      {4, 4, TTextUnit::Line, 1, 1, {8, 8}},
      {0, 8, TTextUnit::Document, 1, 0, {0, 8}},
      {2, 2, TTextUnit::Word, 0, 0, {2, 2}},
  };
  for (const auto& Case : Moves) {
    TReaderRange Range = RangeIn(Edit, Case.Start, Case.End);
    SCOPED_TRACE(std::to_string(Case.Start) + "-" + std::to_string(Case.End) + " unit " + std::to_string(int(Case.Unit)) +
                 " by " + std::to_string(Case.Count));
    EXPECT_EQ(Range.Move(Case.Unit, Case.Count), Case.Moved);
    EXPECT_EQ(Range.Offsets(), Case.After);
  }
  // An end moved past the other takes it along; one range's end to another's.
  TReaderRange Range = RangeIn(Edit, 0, 8);
  EXPECT_EQ(Range.MoveEndpoint(true, TTextUnit::Word, -1), -1);
  EXPECT_EQ(Range.Offsets(), TOffsets(0, 7));
  EXPECT_EQ(Range.MoveEndpoint(false, TTextUnit::Character, 100), 8);
  EXPECT_EQ(Range.Offsets(), TOffsets(8, 8));
  TReaderRange Other = RangeIn(Edit, 3, 7);
  Range.MoveEndpointTo(false, Other, false);
  EXPECT_EQ(Range.Offsets(), TOffsets(3, 8));
  Range.MoveEndpointTo(true, Other, true);
  EXPECT_EQ(Range.Text(-1), u"345 ");
  EXPECT_TRUE(Range.Equals(Other));
  TReaderRange Copy = Range.Clone();
  Copy.Move(TTextUnit::Word, 1);
  EXPECT_FALSE(Copy.Equals(Range));
  EXPECT_EQ(Range.Offsets(), TOffsets(3, 7)) << "a clone is a range of its own";
  // A character is a pair's two units.
  TEdit& Pairs = Box("\xF0\x9F\x98\x80" "a\xC5\xBD");
  TReaderRange Pair = RangeIn(Pairs, 0, 0);
  EXPECT_EQ(Pair.Move(TTextUnit::Character, 1), 1);
  EXPECT_EQ(Pair.Offsets(), TOffsets(2, 2));
  Pair = RangeIn(Pairs, 0, 1);
  Pair.Expand(TTextUnit::Character);
  EXPECT_EQ(Pair.Text(-1), u"\xD83D\xDE00");
  EXPECT_EQ(Pair.Text(1), u"") << "half a pair is not read";
}

// The text pattern's selection is the box's, both ways.
TEST_F(TWin32ListBoxTest, ASelectedRangeIsTheBoxsSelectionAndKeysMoveIt) {
  TEdit& Edit = Box("12 345 6");
  TReaderRange Word = RangeIn(Edit, 4, 4);
  Word.Expand(TTextUnit::Word);
  Word.Select();
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{3}, size_t{7}));
  EXPECT_EQ(TReaderRange::Selection(Edit).Offsets(), TOffsets(3, 7));
  PressKey(Edit, TEditKey::Right, true);  // Shift: the caret at the range's end goes on
  EXPECT_EQ(TReaderRange::Selection(Edit).Offsets(), TOffsets(3, 8));
  PressKey(Edit, TEditKey::Left, false, true);
  EXPECT_EQ(TReaderRange::Selection(Edit).Offsets(), TOffsets(7, 7));
  TypeInto(Edit, u"9");
  EXPECT_EQ(TReaderRange::Selection(Edit).Offsets(), TOffsets(8, 8));
  EXPECT_EQ(TReaderRange::Document(Edit).Text(-1), u"12 345 96");
  // The value pattern sets the text as the program does.
  EXPECT_EQ(SetReaderValue(Edit, u"7 \x017D"), 0);
  EXPECT_EQ(Edit.Text(), "7 \xC5\xBD");
  EXPECT_EQ(ReaderElementOf(Edit).Value, u"7 \x017D");
}

// A range kept while the text changes reads the text as it is: clamped to
// it, never past its end.
TEST_F(TWin32ListBoxTest, RangesKeptOverAnEditAreClampedToTheText) {
  TEdit& Edit = Box("12 345 6");
  TReaderRange Whole = TReaderRange::Document(Edit);
  TReaderRange Tail = RangeIn(Edit, 3, 8);
  Edit.SetText("12");
  EXPECT_EQ(Whole.Offsets(), TOffsets(0, 2));
  EXPECT_EQ(Whole.Text(-1), u"12");
  EXPECT_EQ(Tail.Offsets(), TOffsets(2, 2));
  EXPECT_EQ(Tail.Text(-1), u"");
  EXPECT_EQ(Tail.Move(TTextUnit::Character, -1), -1);
  EXPECT_EQ(Tail.Offsets(), TOffsets(1, 1));
  Tail.Select();
  EXPECT_EQ(SelectionOf(Edit), std::make_pair(size_t{1}, size_t{1}));
  SetSelection(Edit, 0, -1);
  TypeInto(Edit, u"\x08");
  EXPECT_EQ(Whole.Text(-1), u"");
  EXPECT_TRUE(Whole.Rectangles().empty());
}

// A box that goes takes its provider with it: what a reader still holds
// says the element is gone.
TEST_F(TWin32ListBoxTest, ARangeOfABoxThatWentSaysTheElementIsGone) {
  auto* Lone = new TEdit(nullptr);
  const std::vector<int32_t> Sorted{5, 3};
  Lone->SetList(SortedListView(Sorted));
  TReaderRange Range = TReaderRange::Document(*Lone);
  ASSERT_TRUE(Range);
  EXPECT_EQ(Range.Text(-1), u"  5  3");
  delete Lone;
  EXPECT_EQ(Range.Text(-1), u"");
  EXPECT_EQ(Range.Result(), forms::testing::ElementGone);
  Range.Select();
  EXPECT_EQ(Range.Result(), forms::testing::ElementGone);
  EXPECT_FALSE(Range.Clone());
  EXPECT_EQ(Range.Result(), forms::testing::ElementGone);
  EXPECT_EQ(Range.Offsets(), TOffsets(-1, -1));
}

}  // namespace
