// The edit box's context menu: opened by a right-click at the pointer and by the
// Menu key and Shift+F10 at the caret, its items and their states, each item
// doing what its shortcut does, closing by Escape and by a click elsewhere, the
// captions in the user's language, and a clipboard owner that never answers.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_utf8.h>
#include <stdlib.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/fltk/EditTesting.h"
#include "tests/forms/Form1Fixture.h"

namespace {

Fl_Input* InputOf(TEdit* Edit) { return static_cast<Fl_Input*>(WidgetOf(Edit)); }

// What the test saw of the menus that opened.
struct TMenuSeen {
  int Opened = 0;
  bool OnScreen = false, Answered = false, ClosedByInput = true;
  std::vector<TEditMenuItem> Items;
  TRect Rect{};  // on the screen
  Fl_Widget* Focus = nullptr;
};

using TMenuInput = std::function<void(Fl_Window* Menu, TMenuSeen& Seen)>;

const std::vector<std::string> EnglishCaptions = {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};
const std::vector<std::string> EnglishMnemonics = {"u", "r", "t", "c", "p", "d", "a"};
enum { miUndo, miRedo, miCut, miCopy, miPaste, miDelete, miSelectAll };

// Records each menu that opens, once it is on screen and (unless told not to
// wait) the clipboard's owner has answered, then runs Input on it. A menu the
// input left open is closed by Escape after ten seconds, so that the test
// goes on: never in a passing test, and a loaded machine may take seconds over
// the input's round trips to the server. A timer that looks often also lets
// the menu's loop end at once.
class TMenuWatch {
 public:
  TMenuWatch(TMenuSeen& Seen, TMenuInput Input, double ClipboardWait = 5) : Seen_(Seen) {
    SetEditMenuWatcher([this, Input = std::move(Input), ClipboardWait](TEditMenuView& View) {
      auto* Menu = static_cast<Fl_Window*>(View.Handle());
      TMenuSeen& S = Seen_;
      ++S.Opened;
      S.Focus = Fl::focus();
      S.OnScreen = WaitOnScreen(Menu);
      S.Answered = PumpUntil([&] { return View.ClipboardAnswered(); }, ClipboardWait);
      S.Items = View.Items();
      S.Rect = {Menu->x(), Menu->y(), Menu->w(), Menu->h()};
      Deadline_ = std::chrono::steady_clock::now() + GuardTime;
      Fl::add_timeout(0.01, Guard, this);
      Input(Menu, S);
    });
  }
  ~TMenuWatch() {
    SetEditMenuWatcher({});
    Fl::remove_timeout(Guard, this);
  }
  TMenuWatch(const TMenuWatch&) = delete;
  TMenuWatch& operator=(const TMenuWatch&) = delete;

 private:
  static void Guard(void* Watch) {
    auto* Self = static_cast<TMenuWatch*>(Watch);
    for (Fl_Window* W = Fl::first_window(); W != nullptr; W = Fl::next_window(W))
      if (W->menu_window() != 0 && std::chrono::steady_clock::now() > Self->Deadline_) {
        Self->Seen_.ClosedByInput = false;
        SendKey("Escape");
        Self->Deadline_ += GuardTime;
      }
    Fl::repeat_timeout(0.01, Guard, Watch);
  }
  static constexpr std::chrono::seconds GuardTime{10};
  TMenuSeen& Seen_;
  std::chrono::steady_clock::time_point Deadline_;
};

// A click on the middle of an item's row.
void ClickMenuItem(Fl_Window* Menu, const TMenuSeen& Seen, int Item) {
  const TEditMenuItem& Row = Seen.Items[static_cast<size_t>(Item)];
  ClickAt(Menu, Menu->w() / 2, Row.RowTop + Row.RowHeight / 2);
}

const TMenuInput PressEscape = [](Fl_Window*, TMenuSeen&) { PressKey("Escape"); };

// Presses the key of one letter (UTF-8), of any script.
void PressLetter(const std::string& Letter) {
  int Length = 0;
  const unsigned Code = fl_utf8decode(Letter.data(), Letter.data() + Letter.size(), &Length);
  if (Code < 0x80) return PressKey(Letter);
  char Name[16];
  std::snprintf(Name, sizeof Name, "U%04X", Code);
  PressKey(Name);
}

std::vector<bool> EnabledOf(const TMenuSeen& Seen) {
  std::vector<bool> E;
  for (const auto& I : Seen.Items) E.push_back(I.Enabled);
  return E;
}

// A right-click in the middle of a box.
void RightClick(TEdit* Edit) { Click(WidgetOf(Edit), 3); }

// The box's left edge and caret on the screen, as FLTK draws its text: three
// pixels in from the frame.
int CaretOnScreen(TEdit* Edit) {
  Fl_Input* In = InputOf(Edit);
  return In->window()->x() + In->x() + Fl::box_dx(In->box()) + 3 +
         TextWidth(In->textfont(), In->textsize(), In->value(), In->position());
}

}  // namespace

TEST_F(TForm1Test, MenuOpensAtThePointerAndAtTheCaret) {
  Form->Edit2->SetText("");
  Click(WidgetOf(Form->Edit2));
  TypeText("1234567890 1234567890");
  Fl_Input* In = InputOf(Form->Edit2);
  const int Bottom = Window()->y() + In->y() + In->h();
  const struct {
    const char* Way;
    std::function<void()> Open;
    bool AtPointer;
    bool CaretAtEnd;
  } Ways[] = {
      {"right-click", [this] { RightClick(Form->Edit2); }, true, true},
      {"Menu key, caret at the end", [] { PressKey("Menu"); }, false, true},
      {"Shift+F10, caret at the end", [] { PressKey("F10", mkShift); }, false, true},
      {"Menu key, caret at the start", [] { PressKey("Menu"); }, false, false},
      {"Shift+F10, caret at the start", [] { PressKey("F10", mkShift); }, false, false},
  };
  for (const auto& Way : Ways) {
    SCOPED_TRACE(Way.Way);
    PressKey(Way.CaretAtEnd ? "End" : "Home");
    TMenuSeen Seen;
    TMenuWatch Watch(Seen, PressEscape);
    int PointerX = 0, PointerY = 0;
    Way.Open();
    ASSERT_EQ(Seen.Opened, 1);
    EXPECT_TRUE(Seen.OnScreen);
    EXPECT_TRUE(Seen.ClosedByInput);
    if (Way.AtPointer) {
      PointerOnScreen(PointerX, PointerY);
      EXPECT_NEAR(Seen.Rect.Left, PointerX, 2);
      EXPECT_NEAR(Seen.Rect.Top, PointerY, 2);
    } else {
      EXPECT_NEAR(Seen.Rect.Left, CaretOnScreen(Form->Edit2), 3);
      EXPECT_NEAR(Seen.Rect.Top, Bottom, 3);
    }
    EXPECT_EQ(Form->Edit2->Text(), "1234567890 1234567890") << "closing the menu changes nothing";
  }
}

TEST_F(TForm1Test, MenuItemsAndTheirStatesFollowTheBox) {
  const std::vector<std::string> Shortcuts = {"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Delete", "Ctrl+A"};
  const struct {
    const char* State;
    std::function<void(TEdit*)> Make;
    std::vector<bool> Enabled;  // in item order
  } States[] = {
      {"empty, nothing on the clipboard", [](TEdit* E) { E->SetText(""); },
       {false, false, false, false, false, false, false}},
      {"a text set by the program", [](TEdit* E) { E->SetText("12 34"); },
       {false, false, false, false, false, false, true}},
      {"typed, no selection", [](TEdit* E) { E->SetText(""), TypeText("12 34"); },
       {true, false, false, false, false, false, true}},
      {"typed, a selection", [](TEdit* E) { E->SetText(""), TypeText("12 34"), PressKey("Left", mkShift); },
       {true, false, true, true, false, true, true}},
      {"typed and undone: only Redo", [](TEdit* E) { E->SetText(""), TypeText("12 34"), PressKey("z", mkCtrl); },
       {false, true, false, false, false, false, false}},
      {"typed, undone, typed again: no Redo",
       [](TEdit* E) { E->SetText(""), TypeText("12"), PressKey("z", mkCtrl), TypeText("3"); },
       {true, false, false, false, false, false, true}},
      {"text on the clipboard from this program",
       [](TEdit* E) { E->SetText("5"), Fl::copy("77", 2, 1); },
       {false, false, false, false, true, false, true}},
      {"text on the clipboard from another program",
       [](TEdit* E) { E->SetText("5"), ClipboardFromAnotherProgram("88"); },
       {false, false, false, false, true, false, true}},
      {"only a picture on the clipboard",
       [](TEdit* E) { E->SetText("5"), ClipboardFromAnotherProgram("\x89PNG\r\n", "image/png"); },
       {false, false, false, false, false, false, true}},
  };
  for (const auto& State : States) {
    SCOPED_TRACE(State.State);
    State.Make(Form->Edit1);
    TMenuSeen Seen;
    TMenuWatch Watch(Seen, PressEscape);
    RightClick(Form->Edit1);
    ASSERT_EQ(Seen.Opened, 1);
    EXPECT_TRUE(Seen.Answered) << "the clipboard's owner answered";
    ASSERT_EQ(Seen.Items.size(), EnglishCaptions.size());
    for (size_t I = 0; I < Seen.Items.size(); ++I) {
      EXPECT_EQ(Seen.Items[I].Caption, EnglishCaptions[I]);
      EXPECT_EQ(Seen.Items[I].Shortcut, Shortcuts[I]);
      EXPECT_EQ(Seen.Items[I].Mnemonic, EnglishMnemonics[I]);
      EXPECT_EQ(Seen.Items[I].DividerAfter, I == miRedo || I == miDelete) << "groups: Undo, Redo; Cut..Delete; Select All";
    }
    EXPECT_EQ(EnabledOf(Seen), State.Enabled);
  }
}

// Each item on a box with and without a selection, picked by a click and by its
// mnemonic letter, against its shortcut on the same box: the same text, caret,
// selection and clipboard, and the expected ones. A disabled item's letter does
// nothing, and the menu stays open.
TEST_F(TForm1Test, EachItemDoesWhatItsShortcutDoes) {
  const struct {
    int Item;
    const char* Key;
    unsigned Mods;
    bool Selection;
    const char* Text;  // after
    const char* Clipboard;
    bool Undone = false;  // the typing undone first
  } Cases[] = {
      {miUndo, "z", mkCtrl, false, "12 34", "9"},     {miUndo, "z", mkCtrl, true, "12 34", "9"},
      {miRedo, "z", mkCtrl | mkShift, false, "12 345", "9", true},
      {miRedo, "z", mkCtrl | mkShift, true, "12 345", "9", true},
      {miRedo, "z", mkCtrl | mkShift, false, "12 345", "9"},  // nothing to redo
      {miCut, "x", mkCtrl, false, "12 345", "9"},     {miCut, "x", mkCtrl, true, "12 3", "45"},
      {miCopy, "c", mkCtrl, false, "12 345", "9"},    {miCopy, "c", mkCtrl, true, "12 345", "45"},
      {miPaste, "v", mkCtrl, false, "12 3459", "9"},  {miPaste, "v", mkCtrl, true, "12 39", "9"},
      {miDelete, "Delete", mkNone, false, "12 345", "9"}, {miDelete, "Delete", mkNone, true, "12 3", "9"},
      {miSelectAll, "a", mkCtrl, false, "12 345", "9"}, {miSelectAll, "a", mkCtrl, true, "12 345", "9"},
  };
  struct TResult {
    std::string Text, Clipboard;
    int Position, Mark;
  };
  // "12 34" set, "5" typed after it; with a selection, "45".
  auto Prepare = [this](bool Selection, bool Undone) {
    Form->Edit1->SetText("12 34");
    PressKey("End");
    TypeText("5");
    if (Selection) PressKey("Left", mkShift), PressKey("Left", mkShift);
    if (Undone) PressKey("z", mkCtrl);
    Fl::copy("9", 1, 1);
  };
  auto Result = [this] {
    return TResult{Form->Edit1->Text(), ReadClipboard(), InputOf(Form->Edit1)->position(),
                   InputOf(Form->Edit1)->mark()};
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(EnglishCaptions[static_cast<size_t>(C.Item)] + (C.Selection ? ", a selection" : ", none") +
                 (C.Undone ? ", undone" : ""));
    Prepare(C.Selection, C.Undone);
    PressKey(C.Key, C.Mods);
    const TResult ByKey = Result();

    for (const bool ByLetter : {false, true}) {
      SCOPED_TRACE(ByLetter ? "by its mnemonic" : "by a click");
      Prepare(C.Selection, C.Undone);
      TMenuSeen Seen;
      bool StayedOpen = true;
      TMenuWatch Watch(Seen, [&C, ByLetter, &StayedOpen](Fl_Window* Menu, TMenuSeen& S) {
        const TEditMenuItem& Item = S.Items[static_cast<size_t>(C.Item)];
        if (ByLetter) PressKey(Item.Mnemonic);
        else if (Item.Enabled) ClickMenuItem(Menu, S, C.Item);
        if (Item.Enabled) return;
        StayedOpen = Menu->shown() != 0;
        PressKey("Escape");  // a disabled item cannot be picked
      });
      RightClick(Form->Edit1);
      ASSERT_EQ(Seen.Opened, 1);
      EXPECT_TRUE(Seen.ClosedByInput);
      EXPECT_TRUE(StayedOpen);
      const TResult ByMenu = Result();

      EXPECT_EQ(ByMenu.Text, C.Text);
      EXPECT_EQ(ByMenu.Clipboard, C.Clipboard);
      EXPECT_EQ(ByMenu.Text, ByKey.Text);
      EXPECT_EQ(ByMenu.Clipboard, ByKey.Clipboard);
      EXPECT_EQ(ByMenu.Position, ByKey.Position);
      EXPECT_EQ(ByMenu.Mark, ByKey.Mark);
    }
  }
  Fl::copy("", 0, 1);
}

// Opened by a right-click, no item is lit; from the keyboard, the first enabled
// one is, as desktop menus open. The arrows pass over disabled items.
TEST_F(TForm1Test, MenuPicksByKeyboardTooAndClosesByEscapeOrAClickElsewhere) {
  const auto Return = [](Fl_Window*, TMenuSeen&) { PressKey("Return"); };
  bool StayedOpen = true;
  const struct {
    const char* Way;
    bool ByKey;
    TMenuInput Input;
    const char* Text;
  } Ways[] = {
      {"Escape", false, PressEscape, "12"},
      {"a click elsewhere", false,
       [this](Fl_Window*, TMenuSeen&) { ClickAt(Window(), Window()->w() - 5, Window()->h() - 5); }, "12"},
      // Down from no item: the first enabled one, Undo; then past Redo to Cut.
      {"Down, Down, Return: Cut", false,
       [](Fl_Window*, TMenuSeen&) { PressKey("Down"), PressKey("Down"), PressKey("Return"); }, "1"},
      {"Up from no item, the last: Select All", false,
       [](Fl_Window*, TMenuSeen&) { PressKey("Up"), PressKey("Return"); }, "12"},
      {"Return with no item lit picks nothing", false,
       [&StayedOpen](Fl_Window* Menu, TMenuSeen&) {
         PressKey("Return");
         StayedOpen = Menu->shown() != 0;
         PressKey("Escape");
       },
       "12"},
      {"the Menu key, Return: the first item, Undo", true, Return, ""},
      {"the Menu key, Down, Return: Cut", true, [](Fl_Window*, TMenuSeen&) { PressKey("Down"), PressKey("Return"); },
       "1"},
      {"the Menu key, End, Up, Return: Delete", true,
       [](Fl_Window*, TMenuSeen&) { PressKey("End"), PressKey("Up"), PressKey("Return"); }, "1"},
  };
  for (const auto& Way : Ways) {
    SCOPED_TRACE(Way.Way);
    Form->Edit1->SetText("");
    TypeText("12");
    PressKey("Left", mkShift);
    TMenuSeen Seen;
    TMenuWatch Watch(Seen, Way.Input);
    if (Way.ByKey) PressKey("Menu");
    else RightClick(Form->Edit1);
    ASSERT_EQ(Seen.Opened, 1);
    EXPECT_TRUE(Seen.ClosedByInput);
    EXPECT_EQ(Form->Edit1->Text(), Way.Text);
    EXPECT_EQ(Fl::focus(), WidgetOf(Form->Edit1));
  }
  EXPECT_TRUE(StayedOpen) << "Return with no item lit leaves the menu open";
}

// Near the screen's corner the menu opens to the left of and above the pointer,
// whole on the screen, as desktop menus do.
TEST_F(TForm1Test, MenuStaysOnTheScreenNearItsCorner) {
  int ScreenX = 0, ScreenY = 0, ScreenW = 0, ScreenH = 0;
  Fl::screen_xywh(ScreenX, ScreenY, ScreenW, ScreenH);
  // The window moved so that a box ends at the screen's corner.
  Fl_Widget* Box = WidgetOf(Form->Edit6);
  const int ToX = ScreenX + ScreenW - Box->x() - Box->w(), ToY = ScreenY + ScreenH - Box->y() - Box->h();
  Window()->position(ToX, ToY);
  ASSERT_TRUE(PumpUntil([&] { return Window()->x() == ToX && Window()->y() == ToY; }, 5));
  Form->Edit6->SetText("4");
  TMenuSeen Seen;
  TMenuWatch Watch(Seen, PressEscape);
  // Low in the box's right end, so that neither the menu's width nor its height fits.
  ClickAt(Window(), Box->x() + Box->w() - 3, Box->y() + Box->h() - 2, 3);
  ASSERT_EQ(Seen.Opened, 1);
  int PointerX = 0, PointerY = 0;
  PointerOnScreen(PointerX, PointerY);
  ASSERT_GT(PointerX + Seen.Rect.Width, ScreenX + ScreenW) << "the case needs a menu that would not fit";
  ASSERT_GT(PointerY + Seen.Rect.Height, ScreenY + ScreenH);
  EXPECT_EQ(Seen.Rect.Left + Seen.Rect.Width, PointerX) << "to the pointer's left";
  EXPECT_EQ(Seen.Rect.Top + Seen.Rect.Height, PointerY) << "above the pointer";
  EXPECT_GE(Seen.Rect.Left, ScreenX);
  EXPECT_GE(Seen.Rect.Top, ScreenY);
}

TEST_F(TForm1Test, RightClickOnAnUnfocusedBoxFocusesItFirst) {
  Form->Edit3->SetText("7 8");
  ASSERT_EQ(Fl::focus(), WidgetOf(Form->Edit1));
  TMenuSeen Seen;
  TMenuWatch Watch(Seen, PressEscape);
  RightClick(Form->Edit3);
  ASSERT_EQ(Seen.Opened, 1);
  EXPECT_EQ(Seen.Focus, WidgetOf(Form->Edit3)) << "focused while the menu is open";
  EXPECT_EQ(Fl::focus(), WidgetOf(Form->Edit3));
  EXPECT_EQ(Form->Edit3->Text(), "7 8");
}

TEST_F(TForm1Test, CaptionsInTheUsersLanguage) {
  const std::vector<std::string> Latin = {"Opozovi", "Ponovi", "Iseci", "Kopiraj", "Nalepi", "Izbriši", "Izaberi sve"};
  const std::vector<std::string> Cyrillic = {"Опозови", "Понови", "Исеци", "Копирај", "Налепи", "Избриши", "Изабери све"};
  // Each language's own mnemonic letters, none twice in the menu.
  const std::vector<std::string> LatinLetters = {"o", "p", "i", "k", "n", "b", "s"};
  const std::vector<std::string> CyrillicLetters = {"о", "п", "и", "к", "н", "б", "с"};
  const struct {
    std::vector<std::pair<const char*, const char*>> Environment;
    const std::vector<std::string>& Captions;
    const std::vector<std::string>& Mnemonics;
  } Cases[] = {
      {{}, EnglishCaptions, EnglishMnemonics},
      {{{"LANG", "sr_RS.UTF-8@latin"}}, Latin, LatinLetters},
      {{{"LANG", "sr_RS.UTF-8"}}, Cyrillic, CyrillicLetters},
      {{{"LANG", "sr_RS@latin"}}, Latin, LatinLetters},
      {{{"LC_MESSAGES", "sr_RS.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Cyrillic, CyrillicLetters},
      {{{"LC_ALL", "sr_RS.UTF-8@latin"}, {"LC_MESSAGES", "sr_RS.UTF-8"}}, Latin, LatinLetters},
      {{{"LC_MESSAGES", "C"}, {"LANG", "sr_RS.UTF-8"}}, EnglishCaptions, EnglishMnemonics},
      {{{"LANGUAGE", "sr@latin"}, {"LANG", "sr_RS.UTF-8"}}, Latin, LatinLetters},
      {{{"LANGUAGE", "sr:sr@latin"}, {"LC_ALL", "en_US.UTF-8"}}, Cyrillic, CyrillicLetters},
      {{{"LC_ALL", "de_DE.UTF-8"}}, EnglishCaptions, EnglishMnemonics},  // no catalog: the English texts
  };
  const char* const Variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  for (const auto& Case : Cases) {
    std::string Trace;
    for (const char* V : Variables) unsetenv(V);
    for (const auto& [Name, Value] : Case.Environment) setenv(Name, Value, 1), Trace += std::string(Name) + "=" + Value + " ";
    SCOPED_TRACE(Trace);
    UseMessageCatalogs(NIZ_TEST_CATALOG_DIR);
    // The numbers keep the C library's format whatever the locale says.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char Number[16];
    std::snprintf(Number, sizeof Number, "%.1f", 2.5);
    EXPECT_STREQ(Number, "2.5");

    Form->Edit1->SetText("12");
    TMenuSeen Seen;
    // Select All by its letter in this language, typed on a keyboard of its script.
    TMenuWatch Watch(Seen, [](Fl_Window*, TMenuSeen& S) { PressLetter(S.Items[miSelectAll].Mnemonic); });
    RightClick(Form->Edit1);
    ASSERT_EQ(Seen.Opened, 1);
    EXPECT_TRUE(Seen.ClosedByInput);
    std::vector<std::string> Captions, Mnemonics;
    for (const auto& I : Seen.Items) Captions.push_back(I.Caption), Mnemonics.push_back(I.Mnemonic);
    EXPECT_EQ(Captions, Case.Captions);
    EXPECT_EQ(Mnemonics, Case.Mnemonics);
    EXPECT_EQ(Seen.Items[miUndo].Shortcut, "Ctrl+Z");
    EXPECT_EQ(InputOf(Form->Edit1)->position(), 0);
    EXPECT_EQ(InputOf(Form->Edit1)->mark(), 2) << "all selected";
  }
  for (const char* V : Variables) unsetenv(V);
  UseMessageCatalogs(NIZ_TEST_CATALOG_DIR);
}

// An owner that takes the clipboard and then never answers: the menu opens at
// once, Paste stays disabled, the window goes on taking input.
TEST_F(TForm1Test, AClipboardOwnerThatNeverAnswersFreezesNothing) {
  const auto Owner = ClipboardOwnerThatNeverAnswers();
  Form->Edit1->SetText("");
  TypeText("12");
  PressKey("Left", mkShift);
  TMenuSeen Seen;
  TMenuWatch Watch(
      Seen, [](Fl_Window*, TMenuSeen&) { PressKey("Down"), PressKey("Down"), PressKey("Return"); }, 0.3);
  RightClick(Form->Edit1);
  ASSERT_EQ(Seen.Opened, 1);
  EXPECT_FALSE(Seen.Answered);
  EXPECT_FALSE(Seen.Items[miPaste].Enabled);
  EXPECT_TRUE(Seen.ClosedByInput) << "the menu took the keys";
  EXPECT_EQ(Form->Edit1->Text(), "1") << "Cut was picked";
  TypeText("3");
  EXPECT_EQ(Form->Edit1->Text(), "13");
}
