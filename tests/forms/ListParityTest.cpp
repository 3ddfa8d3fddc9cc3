// The list box against the other boxes' input: the same keys and mouse steps
// on each, from the same text and selection, must leave the same text, caret,
// selection and focus.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/fltk/EditGuard.h"
#include "platform/forms/fltk/EditInput.h"
#include "platform/forms/fltk/ListInput.h"
#include "platform/forms/x11/X11Clipboard.h"
#include "tests/forms/Driver.h"
#include "tests/forms/ListFixture.h"

namespace {

// The other boxes' input as the program has it: FLTK's input, our history, and
// the guard in front of its paste.
class TGuardedInput : public forms::TEditInput {
 public:
  // The guard sees each event first. When it returns true it has dealt with the event, and Done,
  // which it fills through the reference, is the answer; TEditInput then does not see the event at
  // all. Calling the base first would let a paste in before the guard could look at it.
  int handle(int Event) override {
    int Done = 0;
    if (forms::GuardEdit(*this, Event, Done)) return Done;
    return TEditInput::handle(Event);
  }
};

// What a person sees of a box after the steps.
// (Changed: the widget's changed(), which the accessibility layer may read;
// Look: where the box's pixels first differ from the other kind's, -1 for nowhere.)
struct TState {
  std::string Text;
  // Caret comes before Anchor here, but TCase has Anchor before Caret. Both have the same type, so
  // a brace list in the wrong order compiles and simply compares the wrong ends.
  uint64_t Caret, Anchor;
  bool Focused, Changed;
  std::string Primary = {};  // what a middle click would paste
  // Compare sets this on the list box's state alone. The input's state keeps -1, so the defaulted
  // equality holds only if no pixel differed.
  int Look = -1;
  bool operator==(const TState&) const = default;
};
// GoogleTest finds this by argument lookup and uses it when an EXPECT_EQ on two states fails, so
// both states can be read in the message.
void PrintTo(const TState& S, std::ostream* Os) {
  *Os << '"' << S.Text << "\" caret " << S.Caret << " anchor " << S.Anchor << (S.Focused ? " focused" : " unfocused")
      << (S.Changed ? " changed" : "") << " primary \"" << S.Primary << '"' << (S.Look >= 0 ? " drawn otherwise from x " + std::to_string(S.Look) : "");
}

// One step: a key, typed text, or the mouse at a character boundary (Char; a
// negative one is that many pixels past the box's right edge, or its left edge
// for a value below -1000); or a key pressed in the button before the box
// (Enter) or after it (Leave), which may bring the focus into the box.
struct TStep {
  // Press, Middle and Hold leave the button or the modifier down, so a case has to end them with
  // Release, MiddleUp or Let; otherwise the next case starts with it still held.
  enum TKind { Key, Type, Click, Press, Move, Release, Hold, Let, Enter, Leave, Unchange, Middle, MiddleUp } Kind;
  const char* Name = "";
  unsigned Mods = mkNone;
  int Char = 0;
  // A Click counts from one and a Press from zero: a double click is C(4, 2), while the press that
  // begins a double click and drag is P(4, 1).
  int Clicks = 1;
};
TStep K(const char* Name, unsigned Mods = mkNone) { return {TStep::Key, Name, Mods}; }
TStep T(const char* Text) { return {TStep::Type, Text}; }
TStep C(int Char, int Clicks = 1) { return {TStep::Click, "", mkNone, Char, Clicks}; }
TStep P(int Char, int Clicks = 0) { return {TStep::Press, "", mkNone, Char, Clicks}; }
TStep M(int Char) { return {TStep::Move, "", mkNone, Char}; }
TStep R() { return {TStep::Release}; }
TStep MiddleAt(int Char) { return {TStep::Middle, "", mkNone, Char}; }
TStep MiddleUp() { return {TStep::MiddleUp}; }

// Takes what a paste brings, to read the primary selection of this program's own.
class TPasteProbe : public Fl_Widget {
 public:
  // FLTK puts a new widget into the current group. The probe is made after SetUp has ended the
  // window, so it joins no group and can live on the stack.
  TPasteProbe() : Fl_Widget(0, 0, 1, 1) {}
  void draw() override {}
  int handle(int Event) override {
    if (Event != FL_PASTE) return Fl_Widget::handle(Event);
    // The length is taken from the event and not from a terminating zero, so a zero byte inside
    // the text would not cut it short.
    Got.assign(Fl::event_text(), static_cast<size_t>(Fl::event_length()));
    return 1;
  }
  std::string Got;
};
TStep Before(const char* Key, unsigned Mods = mkNone) { return {TStep::Enter, Key, Mods}; }
TStep After(const char* Key, unsigned Mods = mkNone) { return {TStep::Leave, Key, Mods}; }

struct TCase {
  const char* Name;
  // This is also the text by which XOf turns the steps' character positions into pixels.
  const char* Text;
  // The order is that of TListInput::Select, anchor first. With 1, 4 the caret is at the right end
  // of the selection, with 4, 1 at the left.
  uint64_t Anchor, Caret;
  std::vector<TStep> Steps;
};

// Both boxes stand in one window with the same x, size and font, so the same steps and the same x
// positions suit either. There are no expected values in the cases: what the FLTK input does is
// the expected result.
class TListParityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The constructor makes the window the current group, so the widgets created up to end()
    // become its children. Their order of creation is also the order in which Tab goes through
    // them: button, list box, button, input, button.
    Window = std::make_unique<Fl_Window>(420, 170, "parity");
    Buttons[0] = new Fl_Button(10, 10, 60, 20, "1");
    Box = new forms::TListInput();
    Box->resize(10, 40, 400, 24);
    Box->textfont(FL_HELVETICA);
    Box->textsize(14);
    Buttons[1] = new Fl_Button(10, 74, 60, 20, "2");
    Plain = new TGuardedInput();
    Plain->resize(10, 104, 400, 24);
    // FLTK's input takes 32767 bytes by default. The long drop below brings 200004 bytes (2 +
    // 200000 + 2) and would be cut at that limit.
    Plain->maximum_size(INT_MAX);
    Plain->textfont(FL_HELVETICA);
    Plain->textsize(14);
    Plain->when(FL_WHEN_NEVER);
    Buttons[2] = new Fl_Button(10, 138, 60, 20, "3");
    Window->end();
    // The program's windows do not close on Escape.
    Window->callback([](Fl_Widget*, void*) {});
    Window->show();
    // FAIL returns from SetUp at once, and GoogleTest then skips the test's body, so no steps are
    // sent to a window that is not there. TearDown still runs.
    if (!WaitOnScreen(Window.get())) FAIL() << "the window did not come on screen";
    FocusWindow(Window.get());
  }
  void TearDown() override {
    // Deleting the window deletes its children too, so Box, Plain and Buttons must not be used
    // after this.
    Window.reset();
    Settle();
  }

  // The x of the boundary before character Char of Text in a box at 10.
  static int XOf(const std::string& Text, int Char) {
    if (Char < -1000) return 10 - (Char + 1000);
    // The boxes reach from x 10 to x 410, so -5 gives 415, five pixels to the right of the edge.
    if (Char < 0) return 410 - Char;
    // The width of the text before the boundary is added to where the text begins inside the
    // frame. Char counts bytes, and the sum takes the text as not scrolled, so in a scrolled box
    // the same Char falls on a different character.
    return 10 + Fl::box_dx(FL_DOWN_BOX) + 1 + TextWidth(FL_HELVETICA, 14, Text.c_str(), Char) + 1;
  }
  // Top is the box's y. Order is the index of the button before the box, and Order + 1 that of the
  // button after it: 0 for the list box, 1 for the input.
  void Run(const TCase& Case, Fl_Widget* W, int Top, int Order) {
    // Positions are measured in the text the case began with, even after steps that have changed
    // what the box holds.
    const std::string Text = Case.Text;
    // This replaces what an earlier case, or setting up this one's selection, left in the primary
    // selection. A middle click before anything new is selected therefore pastes "PP", and a final
    // Primary of "PP" means that the steps put nothing there.
    forms::CopyText({"PP"}, 0);
    // FLTK counts clicks that follow each other closely. Without clearing the count and the click
    // flag, the first press of this case could be taken as a double click with the last press of
    // the one before.
    Fl::event_clicks(0);
    Fl::event_is_click(0);
    for (const TStep& S : Case.Steps) {
      switch (S.Kind) {
        case TStep::Key: PressKey(S.Name, S.Mods); break;
        case TStep::Type: TypeText(S.Name); break;
        // Twelve pixels down is the middle of a box 24 pixels high.
        case TStep::Click: ClickAt(Window.get(), XOf(Text, S.Char), Top + 12, 1, S.Clicks); break;
        case TStep::Press: PressAt(Window.get(), XOf(Text, S.Char), Top + 12, 1, S.Clicks); break;
        case TStep::Move: MoveHeldTo(Window.get(), XOf(Text, S.Char), Top + 12); break;
        case TStep::Release: ReleaseButton(); break;
        case TStep::Hold: HoldModifiers(S.Mods, true); break;
        case TStep::Let: HoldModifiers(S.Mods, false); break;
        // The flag is cleared between steps so that the end state tells what the later ones did.
        // In "undo alone" typing the 7 sets it, and only a clear after that shows whether the undo
        // sets it by itself.
        case TStep::Unchange: W->clear_changed(); break;
        case TStep::Middle: PressAt(Window.get(), XOf(Text, S.Char), Top + 12, 2); break;
        case TStep::MiddleUp: ReleaseButton(2); break;
        case TStep::Enter:
        case TStep::Leave:
          // The focus first goes to the neighbouring button, and the key is pressed there, so it
          // is FLTK's navigation that may bring the focus into the box.
          Buttons[S.Kind == TStep::Enter ? Order : Order + 1]->take_focus();
          // Cleared once the focus is out of the box, so that what leaving it did to the flag is
          // not counted as the key's doing.
          W->clear_changed();
          Settle();
          PressKey(S.Name, S.Mods);
          break;
      }
    }
  }
  TState OnList(const TCase& Case) {
    Box->SetText(Case.Text);
    // Focus comes before the selection because FLTK's input may move its caret when it gets the
    // focus, depending on the last key pressed. OnInput keeps the same order, so both boxes begin
    // from exactly the selection of the case.
    Box->take_focus();
    Box->Select(Case.Anchor, Case.Caret);
    Box->clear_changed();
    Settle();
    Run(Case, Box, 40, 0);
    // A brace list is evaluated from left to right, so the box's own state is read before
    // Primary() does its paste.
    return {Box->Content().Table().Text(), Box->Caret(), Box->Anchor(), Fl::focus() == Box, Box->changed() != 0,
            Primary()};
  }
  std::string Primary() {
    TPasteProbe Probe;
    // The probe is read straight after this call and no events are run between, so this relies on
    // the text being handed over before the call returns. If nothing is handed over, the result is
    // empty.
    forms::PasteSelection(Probe, 0);
    return Probe.Got;
  }
  TState OnInput(const TCase& Case) {
    Plain->value(Case.Text);
    // The same input serves all the cases of a test. Without this, "undo with nothing to undo"
    // could take back an edit of an earlier case.
    Plain->ForgetHistory();
    Plain->take_focus();
    // FLTK takes the caret first and the mark second, the reverse of Select on the list box.
    Plain->position(static_cast<int>(Case.Caret), static_cast<int>(Case.Anchor));
    Plain->clear_changed();
    Settle();
    Run(Case, Plain, 104, 1);
    // The text is built with its size, so that a zero byte in it would be compared too and not end
    // it.
    return {std::string(Plain->value(), static_cast<size_t>(Plain->size())), static_cast<uint64_t>(Plain->position()),
            static_cast<uint64_t>(Plain->mark()), Fl::focus() == Plain, Plain->changed() != 0, Primary()};
  }
  // Each case on each kind of box: what each holds, and how each is drawn.
  void Compare(const std::vector<TCase>& Cases) {
    for (const TCase& C : Cases) {
      // The input goes first, and its pixels are taken before OnList moves the focus away; taken
      // later, they would show it unfocused beside a focused list box.
      const TState Theirs = OnInput(C);
      Settle();
      const auto TheirPixels = PixelsIn(Window.get(), 10, 104, 400, 24);
      TState Mine = OnList(C);
      Settle();
      const auto MyPixels = PixelsIn(Window.get(), 10, 40, 400, 24);
      // The pixels lie row by row, 400 to a row, so the remainder is the column: index 1215 is row
      // 3, x 15. The loop ends at the first difference from the top, which need not be the
      // leftmost one. Both pictures are of the same size, so one index serves for both.
      for (size_t I = 0; I < MyPixels.size() && Mine.Look < 0; ++I)
        if (MyPixels[I] != TheirPixels[I]) Mine.Look = static_cast<int>(I % 400);
      EXPECT_EQ(Mine, Theirs) << C.Name;
    }
  }

  // Owns the window and through it the boxes and buttons; the plain pointers below only refer to
  // them.
  std::unique_ptr<Fl_Window> Window;
  forms::TListInput* Box = nullptr;
  TGuardedInput* Plain = nullptr;
  Fl_Button* Buttons[3] = {};  // before, between and after the boxes
};

TEST_F(TListParityTest, KeysMoveAndSelectAsInTheOtherBoxes) {
  // 109 characters, much wider than the box, so that the caret can reach the end only by
  // scrolling. The pixel comparison then also checks that both boxes scroll equally far.
  static const char* const Long = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
                                  "31 32 33 34 35 36 37 38 39";
  // The two numbers after the text are anchor and caret: "Shift+Home" with 4, 6 starts with the
  // anchor at 4 and the caret at 6.
  Compare({
      {"End of a long text", Long, 0, 0, {K("End")}},
      {"End and back", Long, 0, 0, {K("End"), K("Left", mkCtrl), K("Left", mkCtrl), K("Left", mkCtrl)}},
      {"End and Home", Long, 0, 0, {K("End"), K("Home")}},
      {"along the text", Long, 0, 0, {K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl),
                                      K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl), K("Right", mkCtrl)}},
      {"typing at the end", Long, 0, 0, {K("End"), T("4567")}},
      {"deleting at the end", Long, 0, 0, {K("End"), K("BackSpace"), K("BackSpace"), K("BackSpace"),
                                           K("BackSpace", mkCtrl), K("BackSpace", mkCtrl)}},
      {"selecting back from the end", Long, 0, 0, {K("End"), K("Home", mkShift)}},
      {"KP_Enter", "12 345", 1, 3, {K("KP_Enter")}},
      {"F2", "12 345", 1, 3, {K("F2")}},
      {"KP_Home", "12 345", 3, 3, {K("KP_Home")}},
      {"KP_Left", "12 345", 3, 3, {K("KP_Left")}},
      {"Up", "12 345  67", 4, 4, {K("Up")}},
      {"Down", "12 345  67", 4, 4, {K("Down")}},
      {"Shift+Up", "12 345  67", 4, 4, {K("Up", mkShift)}},
      {"Shift+Down", "12 345  67", 4, 4, {K("Down", mkShift)}},
      {"Page_Up", "12 345  67", 4, 4, {K("Prior")}},
      {"Page_Down", "12 345  67", 4, 4, {K("Next")}},
      {"Shift+Home", "12 345  67", 4, 6, {K("Home", mkShift)}},
      {"Shift+End", "12 345  67", 6, 4, {K("End", mkShift)}},
      {"Ctrl+Home", "12 345  67", 4, 4, {K("Home", mkCtrl)}},
      {"Ctrl+Shift+End", "12 345  67", 4, 4, {K("End", mkCtrl | mkShift)}},
      {"Ctrl+Shift+Left twice", "12 345  67", 9, 9, {K("Left", mkCtrl | mkShift), K("Left", mkCtrl | mkShift)}},
      {"Ctrl+Shift+Right twice", "12 345  67", 1, 1, {K("Right", mkCtrl | mkShift), K("Right", mkCtrl | mkShift)}},
      {"Ctrl+Shift+Right back", "12 345  67", 4, 4, {K("Right", mkCtrl | mkShift), K("Left", mkCtrl | mkShift)}},
      {"Left at the start", "12 345", 0, 0, {K("Left")}},
      {"Right at the end", "12 345", 6, 6, {K("Right")}},
      {"Left over a selection", "12 345", 1, 4, {K("Left")}},
      {"Right over a selection", "12 345", 4, 1, {K("Right")}},
      {"Up over a selection", "12 345", 1, 4, {K("Up")}},
      {"Ctrl+Up", "12 345", 2, 2, {K("Up", mkCtrl)}},
      {"Ctrl+Shift+Down", "12 345", 2, 2, {K("Down", mkCtrl | mkShift)}},
      {"Shift+Left over a selection", "12 345", 4, 1, {K("Left", mkShift)}},
      {"Tab", "12 345", 2, 2, {K("Tab")}},
      {"Shift+Tab", "12 345", 2, 2, {K("Tab", mkShift)}},
      {"Escape", "12 345", 1, 3, {K("Escape")}},
      {"Return", "12 345", 1, 3, {K("Return")}},
      {"Insert", "12 345", 2, 2, {K("Insert"), T("9")}},
  });
}

TEST_F(TListParityTest, TheFocusComesInAsIntoTheOtherBoxes) {
  // The selection is set before the focus goes to the button, so the result shows whether the key
  // that brings the focus in keeps it or moves the caret. Shift+Tab, Left and Up come from the
  // button after the box, the others from the one before.
  Compare({
      {"Tab", "12 345", 2, 2, {Before("Tab")}},
      {"Shift+Tab", "12 345", 2, 2, {After("Tab", mkShift)}},
      {"Right", "12 345", 2, 4, {Before("Right")}},
      {"Left", "12 345", 2, 4, {After("Left")}},
      {"Tab and a key", "12 345", 2, 2, {Before("Tab"), K("Right", mkShift)}},
      {"Down", "12 345", 2, 4, {Before("Down")}},
      {"Up", "12 345", 2, 4, {After("Up")}},
  });
}

TEST_F(TListParityTest, ATextOfTheProgramsLeavesTheBoxUnchanged) {
  // Both flags start out set; from a clear flag, a text that clears it and one that leaves it
  // alone would look the same.
  Box->set_changed();
  Plain->set_changed();
  Box->SetText("12");
  Plain->value("12");
  EXPECT_EQ(Box->changed() != 0, Plain->changed() != 0);
  Box->set_changed();
  // The input has no counterpart to SetView, so the expected flag is written out here and not
  // taken from Plain.
  Box->SetView(forms_test::ViewOf(" ", {1, 2}));
  EXPECT_EQ(Box->changed(), 0u);
}

// A selection dragged in one box, then a click (or a double click) in the
// other: the first keeps its selection, unfocused and not drawn, and the
// primary selection until the second selects.
TEST_F(TListParityTest, AClickInTheOtherBoxLeavesTheSelectionAsTheOtherBoxesDo) {
  const std::string Text = "12 345  67";
  for (const int Clicks : {1, 2}) {
    // Indexed by which box is dragged in first: 0 for the input, 1 for the list box. The first
    // state of a pair is that of the box dragged in, the second that of the box clicked, so each
    // comparison sets the two kinds against each other in the same role.
    std::pair<TState, TState> Results[2];
    for (int Kind = 0; Kind < 2; ++Kind) {
      Fl_Widget* First = Kind == 0 ? static_cast<Fl_Widget*>(Plain) : Box;
      Fl_Widget* Second = Kind == 0 ? static_cast<Fl_Widget*>(Box) : Plain;
      Box->SetText(Text);
      Plain->value(Text.c_str());
      Plain->position(0);
      First->take_focus();
      Settle();
      // The click that ended the round before must not join with this press into a double click.
      Fl::event_clicks(0);
      PressAt(Window.get(), XOf(Text, 1), First->y() + 12);
      // Dragging from 1 to 5 selects "2 34". The click that follows is at 8, the start of "67", so
      // the double click falls on a word while the single one only places the caret.
      MoveHeldTo(Window.get(), XOf(Text, 5), First->y() + 12);
      ReleaseButton();
      ClickAt(Window.get(), XOf(Text, 8), Second->y() + 12, 1, Clicks);
      // The changed flag is not compared here and is set to false on both sides.
      auto StateOf = [&](Fl_Widget* W) -> TState {
        if (W == Box) return {Box->Content().Table().Text(), Box->Caret(), Box->Anchor(), Fl::focus() == Box, false};
        return {std::string(Plain->value(), static_cast<size_t>(Plain->size())),
                static_cast<uint64_t>(Plain->position()), static_cast<uint64_t>(Plain->mark()),
                Fl::focus() == Plain, false};
      };
      TState A = StateOf(First), B = StateOf(Second);
      // The program has one primary selection, so it is read once and kept with the first box; in
      // the second state it stays empty for both kinds.
      A.Primary = Primary();
      // How the first box looks now, unfocused with its selection.
      const auto Pixels = PixelsIn(Window.get(), First->x(), First->y(), First->w(), First->h());
      // Here Look holds a hash of the whole picture and not a column, though PrintTo words it as
      // an x. The two pictures come from different rounds, and the hash lets them be compared
      // through the state. The mask keeps it from being negative, so it cannot equal the -1 that
      // means nowhere.
      A.Look = static_cast<int>(std::hash<std::string>()(
          std::string(reinterpret_cast<const char*>(Pixels.data()), Pixels.size() * sizeof(uint32_t))) & 0x7FFFFFFF);
      Results[Kind] = {A, B};
    }
    EXPECT_EQ(Results[1].first, Results[0].first) << Clicks << " clicks: the box selected first";
    EXPECT_EQ(Results[1].second, Results[0].second) << Clicks << " clicks: the box clicked";
  }
}

// A drop from another program, as FLTK hands it to the box under the pointer:
// the drag's events, then the text as a paste.
TEST_F(TListParityTest, TextDroppedFromAnotherProgramGoesInAsIntoTheOtherBoxes) {
  const struct {
    const char* Name;
    std::string Dropped;
    // The character boundary in the box's text over which the drop is made.
    int At;
  } Cases[] = {
      {"a word", "ab", 4},
      {"lines", "first \t line \r\nsecond\nthird", 7},
      {"a long text", "7 " + std::string(200000, '8') + "\n9", 0},
      {"nothing", "", 2},
  };
  const std::string Text = "12 345  67";
  for (const auto& C : Cases) {
    TState States[2];
    for (int Kind = 0; Kind < 2; ++Kind) {
      Fl_Widget* W = Kind == 0 ? static_cast<Fl_Widget*>(Plain) : Box;
      // Caret 1 and anchor 8, the same selection as Select(8, 1) below. A drop at 4, 7 or 2 falls
      // inside it and one at 0 outside.
      if (Kind == 0) Plain->value(Text.c_str()), Plain->position(1, 8);
      else Box->SetText(Text), Box->Select(8, 1);
      // The box starts without the focus, so the comparison also shows whether a drop brings it
      // in.
      Buttons[0]->take_focus();
      W->clear_changed();
      Settle();
      // The events are handed straight to the widget, so the pointer's place, which FLTK would
      // take from the window system, is written into its globals.
      Fl::e_x = XOf(Text, C.At);
      Fl::e_y = W->y() + 12;
      // A widget accepts a drag by returning 1; FLTK would not go on to deliver the text to one
      // that refuses.
      for (const int Event : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_RELEASE}) EXPECT_EQ(W->handle(Event), 1) << C.Name;
      // FLTK's global only points at the text and does not own it. The string lives in Cases past
      // the paste, and the pointer is put back to an empty text afterwards so that nothing later
      // reads the dropped one.
      Fl::e_text = const_cast<char*>(C.Dropped.c_str());
      Fl::e_length = static_cast<int>(C.Dropped.size());
      W->handle(FL_PASTE);
      Fl::e_text = const_cast<char*>("");
      Fl::e_length = 0;
      Settle();
      if (Kind == 0)
        States[0] = {std::string(Plain->value(), static_cast<size_t>(Plain->size())),
                     static_cast<uint64_t>(Plain->position()), static_cast<uint64_t>(Plain->mark()),
                     Fl::focus() == Plain, Plain->changed() != 0};
      else
        States[1] = {Box->Content().Table().Text(), Box->Caret(), Box->Anchor(), Fl::focus() == Box,
                     Box->changed() != 0};
    }
    EXPECT_EQ(States[1], States[0]) << C.Name;
  }
}

TEST_F(TListParityTest, ThePointerIsShapedAsOverTheOtherBoxes) {
  // Over the box, then after a key there (each kind hides it while typing).
  const struct {
    const char* Key;
    unsigned Mods;
  } Keys[] = {{"", mkNone}, {"a", mkNone}, {"Left", mkNone}, {"BackSpace", mkNone}, {"z", mkCtrl}, {"Home", mkShift}};
  auto ShapeAfter = [&](Fl_Widget* W, const char* Key, unsigned Mods) {
    // At x 200, y 20 the click is right of the first button and above both boxes. It takes the
    // pointer out of the box, so that a pointer hidden by the typing of the round before is not
    // carried into this one.
    ClickAt(Window.get(), 200, Buttons[0]->y() + 10);  // away from both boxes
    W->take_focus();
    MovePointerTo(W);
    if (*Key != 0) PressKey(Key, Mods);
    Settle();
    return PointerPicture();
  };
  for (const auto& K : Keys) {
    // The two are evaluated in the order written, so the input is finished with before the list
    // box is tried.
    const uint64_t Theirs = ShapeAfter(Plain, K.Key, K.Mods), Mine = ShapeAfter(Box, K.Key, K.Mods);
    EXPECT_EQ(Mine, Theirs) << "after " << (*K.Key != 0 ? K.Key : "nothing");
  }
  // And back to the window's own shape when the pointer leaves.
  const uint64_t Away = ShapeAfter(Buttons[1], "", mkNone);
  MovePointerTo(Box);
  // Without this difference the last check would prove nothing: a pointer that never changed would
  // also match the window's own shape.
  EXPECT_NE(PointerPicture(), Away);
  MovePointerTo(Buttons[1]);
  EXPECT_EQ(PointerPicture(), Away);
}

TEST_F(TListParityTest, KeysEditAsInTheOtherBoxes) {
  // Positions are byte offsets. In the text with characters of many bytes the two-byte one takes
  // bytes 3 and 4 and the three-byte one 5 to 7, so 5 lies between them and 8 after both.
  Compare({
      {"Ctrl+BackSpace in a word", "12 345  67", 5, 5, {K("BackSpace", mkCtrl)}},
      {"Ctrl+BackSpace after spaces", "12 345  67", 8, 8, {K("BackSpace", mkCtrl)}},
      {"Ctrl+BackSpace at a word's end", "12 345  67", 6, 6, {K("BackSpace", mkCtrl)}},
      {"Ctrl+BackSpace twice", "12 345  67", 10, 10, {K("BackSpace", mkCtrl), K("BackSpace", mkCtrl)}},
      {"Ctrl+BackSpace over a selection", "12 345  67", 1, 4, {K("BackSpace", mkCtrl)}},
      {"Ctrl+Delete in a word", "12 345  67", 4, 4, {K("Delete", mkCtrl)}},
      {"Ctrl+Delete before spaces", "12 345  67", 6, 6, {K("Delete", mkCtrl)}},
      {"Ctrl+Delete at a word's start", "12 345  67", 3, 3, {K("Delete", mkCtrl)}},
      {"Ctrl+Delete over a selection", "12 345  67", 1, 4, {K("Delete", mkCtrl)}},
      {"Ctrl+Shift+BackSpace", "12 345  67", 5, 5, {K("BackSpace", mkCtrl | mkShift)}},
      {"Ctrl+Shift+Delete", "12 345  67", 4, 4, {K("Delete", mkCtrl | mkShift)}},
      {"Shift+BackSpace", "12 345", 4, 4, {K("BackSpace", mkShift)}},
      {"Shift+Delete without a selection", "12 345", 4, 4, {K("Delete", mkShift)}},
      {"Ctrl+Z after Ctrl+BackSpace", "12 345  67", 5, 5, {K("BackSpace", mkCtrl), K("z", mkCtrl)}},
      {"typing over a selection", "12 345", 1, 4, {T("77")}},
      {"BackSpace after a character of two bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 5, 5, {K("BackSpace")}},
      {"Delete before a character of three bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 5, 5, {K("Delete")}},
      // (Not over a character whose middle byte FLTK's input takes for a
      // character of its own, as the 0x82 of the euro sign: it stops there.)
      {"Ctrl+BackSpace over characters of two bytes", "ab \xC3\xA9\xC3\xA9 cd", 7, 7, {K("BackSpace", mkCtrl)}},
      {"Shift+Left over characters of many bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 8, 8,
       {K("Left", mkShift), K("Left", mkShift)}},
      {"Ctrl+Right over characters of many bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 0, 0,
       {K("Right", mkCtrl), K("Right", mkCtrl)}},
      {"undo", "12 345", 1, 4, {T("7"), K("z", mkCtrl)}},
      {"undo and redo", "12 345", 1, 4, {T("7"), K("z", mkCtrl), K("z", mkCtrl | mkShift)}},
      {"undo with nothing to undo", "12 345", 1, 4, {K("z", mkCtrl)}},
      {"undo alone", "12 345", 1, 4, {T("7"), {TStep::Unchange}, K("z", mkCtrl)}},
      {"redo alone", "12 345", 1, 4, {T("7"), K("z", mkCtrl), {TStep::Unchange}, K("y", mkCtrl)}},
      {"BackSpace at the start", "12 345", 0, 0, {K("BackSpace")}},
      {"Delete at the end", "12 345", 6, 6, {K("Delete")}},
      {"Ctrl+BackSpace at the start", "12 345", 0, 0, {K("BackSpace", mkCtrl)}},
      {"Ctrl+Delete at the end", "12 345", 6, 6, {K("Delete", mkCtrl)}},
  });
}

TEST_F(TListParityTest, ControlLettersDoAsInTheOtherBoxes) {
  std::vector<TCase> Cases;
  // Every letter but c, v and x, each tried twice: with a bare caret at 5, inside "345", and with
  // "45" selected. Both cases carry the letter as their name, so it is the printed states that
  // tell them apart.
  static const char* const Letters[] = {"a", "b", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
                                        "o", "p", "q", "r", "s", "t", "u", "w", "y", "z"};
  for (const char* L : Letters) {
    Cases.push_back({L, "12 345  67", 5, 5, {K(L, mkCtrl)}});
    Cases.push_back({L, "12 345  67", 4, 6, {K(L, mkCtrl)}});
  }
  Compare(Cases);
}

TEST_F(TListParityTest, TheMouseSelectsAsInTheOtherBoxes) {
  static const char* const Long = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
                                  "31 32 33 34 35 36 37 38 39";
  // The drags past the right edge move by a pixel at a time, M(-5) to M(-8) being x 415 to 418,
  // because a pointer that stays where it is sends no further drag event for the box to scroll on.
  Compare({
      {"click", "12 345  67", 0, 0, {C(4)}},
      {"click past the end", "12 345  67", 0, 0, {C(-5)}},
      {"double click", "12 345  67", 0, 0, {C(4, 2)}},
      {"double click on spaces", "12 345  67", 0, 0, {C(7, 2)}},
      {"double click beside spaces", "12 345  67", 0, 0, {C(6, 2)}},
      {"double click at a word's start", "12 345  67", 0, 0, {C(3, 2)}},
      {"double click at the end", "12 345  67", 0, 0, {C(-5, 2)}},
      {"triple click", "12 345  67", 0, 0, {C(4, 3)}},
      {"triple click on one word", "12345", 0, 0, {C(2, 3)}},
      {"double click in a selected word", "12 345", 0, 0, {C(4, 2), K("Left", mkShift), C(4, 1)}},
      {"drag", "12 345  67", 0, 0, {P(1), M(5), R()}},
      {"drag back", "12 345  67", 0, 0, {P(5), M(1), R()}},
      {"double click and drag", "12 345  67 89", 0, 0, {P(4, 1), M(9), R()}},
      {"double click and drag back", "12 345  67 89", 0, 0, {P(9, 1), M(1), R()}},
      {"triple click and drag", "12 345  67 89", 0, 0, {P(4, 2), M(9), R()}},
      {"shift click", "12 345  67", 2, 2, {{TStep::Hold, "", mkShift}, C(8), {TStep::Let, "", mkShift}}},
      {"shift click before", "12 345  67", 8, 5, {{TStep::Hold, "", mkShift}, C(1), {TStep::Let, "", mkShift}}},
      {"click in a selection", "12 345  67", 1, 8, {C(4)}},
      {"click among characters of many bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 0, 0, {C(5)}},
      {"double click among characters of many bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 0, 0, {C(5, 2)}},
      {"drag among characters of many bytes", "ab \xC3\xA9\xE2\x82\xAC cd", 0, 0, {P(3), M(8), R()}},
      {"double click in a selection", "12 345  67", 1, 8, {C(4, 2)}},
      {"triple click in a selection", "12 345  67", 3, 6, {C(4, 3)}},
      {"shift click in a selection", "12 345  67", 1, 8, {{TStep::Hold, "", mkShift}, C(4), {TStep::Let, "", mkShift}}},
      {"drag past the right edge", Long, 0, 0, {P(2), M(-5), M(-6), M(-7), M(-8), R()}},
      {"drag far past the right edge", Long, 0, 0, {P(2), M(-60), M(-61), M(-62), R()}},
      {"drag past the left edge", Long, 80, 80, {P(20), M(-1005), M(-1006), M(-1007), M(-1008), R()}},
      {"drag far past the left edge", Long, 80, 80, {P(20), M(-1060), M(-1061), R()}},
      {"drag out and back", Long, 0, 0, {P(2), M(-5), M(-6), M(10), R()}},
      {"middle click", "12 345  67", 0, 0, {MiddleAt(4), MiddleUp()}},
      {"middle click over a selection", "12 345  67", 1, 8, {MiddleAt(4), MiddleUp()}},
      {"middle drag", "12 345  67", 0, 0, {MiddleAt(1), M(5), MiddleUp()}},
      {"select and middle click", "12 345  67", 0, 0, {P(1), M(5), R(), MiddleAt(8), MiddleUp()}},
  });
}

TEST_F(TListParityTest, SelectedTextIsDraggedAndDroppedAsInTheOtherBoxes) {
  // The selection Anchor..Caret of "12 345  67" pressed at character Press
  // and dropped at character Drop of the same box, or of the other one, which
  // holds "ab cd".
  const struct {
    const char* Name;
    uint64_t Anchor, Caret;
    int Press, Drop;
    bool Across;
  } Cases[] = {
      {"within, later", 3, 6, 4, 9, false},    {"within, earlier", 3, 6, 4, 1, false},
      {"within, backwards", 6, 3, 5, 9, false}, {"onto itself", 3, 6, 4, 5, false},
      {"across", 3, 6, 4, 3, true},             {"across, to the end", 0, 10, 4, 5, true},
  };
  const std::string Text = "12 345  67", Target = "ab cd";
  auto StateOf = [](Fl_Widget* W) -> TState {
    // The two kinds share no text interface, so the cast tells them apart; whatever is not a list
    // box is the input, as only these two are passed in.
    if (auto* L = dynamic_cast<forms::TListInput*>(W))
      return {L->Content().Table().Text(), L->Caret(), L->Anchor(), Fl::focus() == W, L->changed() != 0};
    auto* I = static_cast<Fl_Input*>(W);
    return {std::string(I->value(), static_cast<size_t>(I->size())), static_cast<uint64_t>(I->position()),
            static_cast<uint64_t>(I->mark()), Fl::focus() == W, I->changed() != 0};
  };
  auto Prepare = [&](Fl_Widget* W, const std::string& T, uint64_t Anchor, uint64_t Caret) {
    if (auto* L = dynamic_cast<forms::TListInput*>(W)) {
      L->SetText(T);
      L->Select(Anchor, Caret);
    } else {
      auto* I = static_cast<TGuardedInput*>(W);
      I->value(T.c_str());
      I->ForgetHistory();
      I->position(static_cast<int>(Caret), static_cast<int>(Anchor));
    }
    // Cleared last, since setting the text and selection may itself touch the flag.
    W->clear_changed();
  };
  for (const auto& C : Cases) {
    std::pair<TState, TState> Results[2];
    for (int Kind = 0; Kind < 2; ++Kind) {
      Fl_Widget* Source = Kind == 0 ? static_cast<Fl_Widget*>(Plain) : Box;
      Fl_Widget* Into = C.Across ? (Kind == 0 ? static_cast<Fl_Widget*>(Box) : Plain) : Source;
      // The order matters: when the drop is in the same box, Into and Source are one widget, and
      // the second call has to leave it holding Text with its selection. The other way round it
      // would hold "ab cd" with nothing selected to drag.
      Prepare(Into, Target, 0, 0);
      Prepare(Source, Text, C.Anchor, C.Caret);
      Source->take_focus();
      Settle();
      Fl::event_clicks(0);
      // The drop position is counted in the text of the box dropped on: in "across, to the end", 5
      // is the end of "ab cd".
      DragAndDrop(Window.get(), XOf(Text, C.Press), Source->y() + 12, XOf(C.Across ? Target : Text, C.Drop),
                  Into->y() + 12);
      // For a drop within one box both states are of that box, so the pair holds the same state
      // twice.
      Results[Kind] = {StateOf(Source), StateOf(Into)};
    }
    EXPECT_EQ(Results[1].first, Results[0].first) << C.Name << ": the box dragged from";
    EXPECT_EQ(Results[1].second, Results[0].second) << C.Name << ": the box dropped on";
  }
}

}  // namespace
