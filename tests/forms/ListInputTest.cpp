// The list box of our own in a window of the test's: what it draws of a long
// list and what that costs, its keys, mouse and undo over a list of 10^7
// values, and copy and paste through other programs.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/fltk/EditInput.h"
#include "platform/forms/fltk/ListInput.h"
#include "tests/forms/Driver.h"

namespace {

constexpr int64_t Large = 10'000'000;
constexpr size_t BlockValues = 8192;

class TListInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = std::make_unique<Fl_Window>(420, 90, "list");
    Box = new forms::TListInput();
    Box->resize(10, 10, 400, 24);
    Box->textfont(FL_HELVETICA);
    Box->textsize(14);
    // The other boxes' input, which takes a paste from the list box as well.
    Plain = new forms::TEditInput();
    Plain->resize(10, 50, 400, 24);
    Plain->maximum_size(INT_MAX);
    Plain->textfont(FL_HELVETICA);
    Plain->textsize(14);
    Window->end();
    Window->show();
    if (!WaitOnScreen(Window.get())) FAIL() << "the window did not come on screen";
    FocusWindow(Window.get());
  }
  void TearDown() override {
    Window.reset();
    Settle();
  }

  // A view of Count values I % 100 whose reads are counted.
  std::shared_ptr<const forms::TListText> CountedList(const std::string& Prefix, int64_t Count) {
    forms::TReadValues Read = [Counter = Read_](int64_t From, size_t N, int32_t* Out) {
      *Counter += N;
      for (size_t I = 0; I < N; ++I) Out[I] = static_cast<int32_t>((From + static_cast<int64_t>(I)) % 100);
    };
    forms::TListIndex Index = forms::TListIndex::Of(Read, Count, BlockValues);
    *Read_ = 0;
    return std::make_shared<const forms::TListText>(Prefix, std::move(Index), std::move(Read));
  }
  static std::string PlainList(const std::string& Prefix, int64_t Count) {
    std::string Out = Prefix;
    for (int64_t I = 0; I < Count; ++I) Out += "  " + std::to_string(I % 100);
    return Out;
  }
  uint64_t ValuesRead() const { return *Read_; }
  void ForgetReads() { *Read_ = 0; }
  std::string Text() const { return Box->Content().Table().Text(); }
  std::string Tail(uint64_t Bytes) const {
    const uint64_t L = Box->Length();
    return Box->Content().Table().Text(L - std::min(L, Bytes), L);
  }
  void Redrawn() {
    Box->redraw();
    PumpUntil([] { return false; }, 0.05);
    Settle();
  }
  void FocusBox() {
    Click(Plain);  // the window has the focus from the click; then the box
    Box->take_focus();
    Settle();
  }

  std::unique_ptr<Fl_Window> Window;
  forms::TListInput* Box = nullptr;
  forms::TEditInput* Plain = nullptr;
  std::shared_ptr<std::atomic<uint64_t>> Read_ = std::make_shared<std::atomic<uint64_t>>(0);
};

TEST_F(TListInputTest, DrawsOnlyWhatIsVisibleAndAsTheOtherBoxesDo) {
  Box->SetView(CountedList(" ", Large));
  const std::string Head = PlainList(" ", 200);
  Plain->value(Head.c_str());
  Plain->position(0);
  Fl::focus(nullptr);  // neither shows a caret
  Plain->redraw();
  Redrawn();
  // What is on screen: a few dozen characters, and the values of one block.
  EXPECT_GT(Box->DrawnBytes(), 20u);
  EXPECT_LT(Box->DrawnBytes(), 400u);
  EXPECT_LE(ValuesRead(), 2 * BlockValues) << "a draw reads the blocks it shows, not the list";
  const auto Mine = PixelsIn(Window.get(), 10, 10, 400, 24), Theirs = PixelsIn(Window.get(), 10, 50, 400, 24);
  size_t Differ = 0;
  while (Differ < Mine.size() && Mine[Differ] == Theirs[Differ]) ++Differ;
  EXPECT_EQ(Differ, Mine.size()) << "the list box draws the list as FLTK's input draws the same text; first "
                                 << "difference at x " << Differ % 400 << ", y " << Differ / 400;
}

TEST_F(TListInputTest, TheCaretAndTheSelectionAreDrawnAsTheOtherBoxesDrawThem) {
  Box->SetText("12 345 6");
  Plain->value("12 345 6");
  const struct {
    uint64_t Anchor, Caret;
  } Cases[] = {{0, 0}, {5, 5}, {8, 8}, {1, 4}, {6, 2}};
  for (const auto& C : Cases) {
    Box->take_focus();
    Box->Select(C.Anchor, C.Caret);
    Redrawn();
    const auto Mine = PixelsIn(Window.get(), 10, 10, 400, 24);
    Plain->take_focus();
    Plain->position(static_cast<int>(C.Caret), static_cast<int>(C.Anchor));
    Plain->redraw();
    Redrawn();
    const auto Theirs = PixelsIn(Window.get(), 10, 50, 400, 24);
    EXPECT_EQ(Mine, Theirs) << C.Anchor << ".." << C.Caret;
  }
}

TEST_F(TListInputTest, KeysOverALargeListCostWhatTheyTouch) {
  Box->SetView(CountedList(" ", Large));
  const uint64_t Length = Box->Length();
  FocusBox();
  const struct {
    const char* Key;
    unsigned Mods;
    uint64_t Caret, Anchor;
  } Moves[] = {
      {"End", mkNone, Length, Length},
      {"Left", mkShift, Length - 1, Length},
      {"Left", mkCtrl, Length - 2, Length - 2},  // the word "99" at the end
      {"Home", mkNone, 0, 0},
      {"Right", mkShift, 1, 0},
      {"Right", mkCtrl | mkShift, 4, 0},  // over the gap and the word "1"
      {"Right", mkNone, 5, 5},            // the selection goes, the caret moved on from where it was
  };
  for (const auto& M : Moves) {
    ForgetReads();
    PressKey(M.Key, M.Mods);
    EXPECT_EQ(Box->Caret(), M.Caret) << M.Key;
    EXPECT_EQ(Box->Anchor(), M.Anchor) << M.Key;
    EXPECT_LE(ValuesRead(), 8 * BlockValues) << M.Key;
  }
  PressKey("End");
  EXPECT_GT(Box->FirstShown(), Length - 400) << "the end of the list scrolled into view";
  ForgetReads();
  TypeText("7");
  EXPECT_EQ(Box->Length(), Length + 1);
  EXPECT_EQ(Tail(5), "  997");
  EXPECT_LE(ValuesRead(), 8 * BlockValues) << "a typed key reads what it draws";
  PressKey("BackSpace");
  PressKey("BackSpace");
  EXPECT_EQ(Tail(3), "  9");
  PressKey("z", mkCtrl);
  EXPECT_EQ(Tail(5), "  997") << "the two deletions undone in one step";
  PressKey("z", mkCtrl);
  EXPECT_EQ(Box->Length(), Length);
  PressKey("y", mkCtrl);
  EXPECT_EQ(Tail(5), "  997");
}

TEST_F(TListInputTest, TheDeletionOfTheWholeListIsUndoneWithoutACopy) {
  Box->SetView(CountedList(" ", Large));
  const uint64_t Length = Box->Length();
  FocusBox();
  PressKey("a", mkCtrl);
  EXPECT_EQ(Box->Anchor(), Length);
  EXPECT_EQ(Box->Caret(), 0u);
  ForgetReads();
  PressKey("Delete");
  EXPECT_EQ(Box->Length(), 0u);
  EXPECT_LT(Box->History().Bytes(), 4096u) << "the step holds pieces, not the text";
  PressKey("z", mkCtrl);
  EXPECT_EQ(Box->Length(), Length);
  EXPECT_LE(ValuesRead(), 8 * BlockValues);
  EXPECT_EQ(Box->Content().Table().Text(0, 12), PlainList(" ", 4).substr(0, 12));
}

TEST_F(TListInputTest, ClicksPlaceTheCaretAndSelectAWordOrAll) {
  Box->SetText("12 345 6");
  // Inside the fifth byte ('4'): after the box's edge, its margin and "12 3".
  const int X = 10 + Fl::box_dx(FL_DOWN_BOX) + 1 + TextWidth(FL_HELVETICA, 14, "12 345 6", 4) +
                TextWidth(FL_HELVETICA, 14, "4", 1) / 2;
  const int Y = 22;
  ClickAt(Window.get(), X, Y);
  EXPECT_TRUE(Box->Caret() == 4 || Box->Caret() == 5) << Box->Caret();
  EXPECT_EQ(Box->Caret(), Box->Anchor());
  Click(Plain);
  ClickAt(Window.get(), X, Y, 1, 2);
  EXPECT_EQ(std::make_pair(Box->Anchor(), Box->Caret()), std::make_pair(uint64_t{3}, uint64_t{6}));
  Click(Plain);
  ClickAt(Window.get(), X, Y, 1, 3);
  EXPECT_EQ(std::make_pair(Box->Anchor(), Box->Caret()), std::make_pair(uint64_t{0}, uint64_t{8}));
}

TEST_F(TListInputTest, ACopyOfTheListIsServedInPiecesFromItsView) {
  Box->SetView(CountedList(" ", Large));
  FocusBox();
  PressKey("a", mkCtrl);
  ForgetReads();
  PressKey("c", mkCtrl);
  EXPECT_LE(ValuesRead(), 2 * BlockValues) << "the copy itself makes no text";
  // The whole list read by another program, a piece at a time from the view,
  // after the box has been edited: the copy is what was selected.
  PressKey("End");
  TypeText("5");
  EXPECT_EQ(ReadClipboard(), PlainList(" ", Large));
  // The other box's paste in this program: its first line, the whole list.
  Click(Plain);
  PressKey("v", mkCtrl);
  EXPECT_EQ(Plain->size(), static_cast<int>(PlainList(" ", Large).size()));
  EXPECT_EQ(std::string(Plain->value(), 12), PlainList(" ", 4).substr(0, 12));
  Plain->value("");
  // A word selected with the mouse is the primary selection, from the view: a
  // middle click pastes it into the other box.
  Box->take_focus();
  PressKey("Home");
  // Inside the "0" of "10": the word, as FLTK's input takes it.
  const std::string Head = PlainList(" ", 11);
  ClickAt(Window.get(), 13 + TextWidth(FL_HELVETICA, 14, Head.c_str(), 34) + TextWidth(FL_HELVETICA, 14, "0", 1) / 4,
          22, 1, 2);
  EXPECT_EQ(std::make_pair(Box->Anchor(), Box->Caret()), std::make_pair(uint64_t{33}, uint64_t{35}));
  ClickAt(Window.get(), 200, 62, 2);
  PumpUntil([&] { return Plain->size() != 0; }, 5);
  EXPECT_STREQ(Plain->value(), "10");
  Box->take_focus();
  PressKey("End");
  // A part with an edit in it is a copy of its own.
  for (int I = 0; I < 4; ++I) PressKey("Left", mkShift);
  PressKey("c", mkCtrl);
  EXPECT_EQ(ReadClipboard(), " 995");
  // A part of the view is pasted in this program whole, and cut from the view again.
  PressKey("Home");
  PressKey("Right", mkShift | mkCtrl);
  PressKey("c", mkCtrl);
  PressKey("End");
  PressKey("v", mkCtrl);
  EXPECT_EQ(Tail(9), "  995   0");
  for (int I = 0; I < 4; ++I) PressKey("Left", mkShift);
  PressKey("x", mkCtrl);
  EXPECT_EQ(ReadClipboard(), "   0");
  EXPECT_EQ(Tail(5), "  995");
}

TEST_F(TListInputTest, CopiesAMillionValuesAndPastesTheFirstLine) {
  Box->SetView(CountedList(" ", 1'000'000));
  FocusBox();
  PressKey("a", mkCtrl);
  PressKey("c", mkCtrl);
  EXPECT_EQ(ReadClipboard(), PlainList(" ", 1'000'000));

  Box->SetText("12");
  FocusBox();
  PressKey("End");
  ClipboardFromAnotherProgram("ab \tc \r\nd");
  PressKey("v", mkCtrl);
  PumpUntil([&] { return Box->Length() != 2; }, 5);
  EXPECT_EQ(Text(), "12ab \tc ") << "the first line, its trailing spaces kept";
  PrimaryFromAnotherProgram(" 77");
  ClickAt(Window.get(), 400, 22, 2);
  PumpUntil([&] { return Box->Length() != 8; }, 5);
  EXPECT_EQ(Text(), "12ab \tc  77");
  PressKey("z", mkCtrl);
  EXPECT_EQ(Text(), "12ab \tc ");
}

}  // namespace
