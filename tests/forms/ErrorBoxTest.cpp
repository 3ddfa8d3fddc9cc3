// The default error report: the box opens for an error a handler lets out,
// shows the title and the message with its period, closes by Enter, Escape
// and OK, copies itself with Ctrl+C, fits the screen for any message, and the
// program goes on after it.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "numbers/Numbers.h"
#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "tests/forms/Form1Fixture.h"
#include "tests/forms/ProbeForm.h"

namespace {

// What the test saw of the error boxes that opened.
struct TSeen {
  int Opened = 0;
  std::string Caption, Text, WindowTitle, Clipboard;
  TRect Rect{};
  bool OnScreen = false, HasOk = false, HasStopIcon = false, ClosedByInput = false;
};

using TBoxInput = std::function<void(Fl_Window* Box, TSeen& Seen)>;

Fl_Button* OkButtonOf(Fl_Window* Box) {
  for (int I = 0; I < Box->children(); ++I) {
    auto* B = dynamic_cast<Fl_Button*>(Box->child(I));
    if (B != nullptr && B->label() != nullptr && std::string(B->label()) == "OK") return B;
  }
  return nullptr;
}

// Somewhere in the box's top-left corner a pixel of the stop sign's red.
bool ShowsStopIcon(Fl_Window* Box) {
  for (uint32_t P : PixelsIn(Box, 0, 0, std::min(Box->w(), 64), std::min(Box->h(), 64))) {
    const uint32_t R = P >> 16, G = (P >> 8) & 0xFF, B = P & 0xFF;
    if (R >= 0x90 && G < 0x60 && B < 0x60) return true;
  }
  return false;
}

// Records each box that opens, gives it the keyboard as a window manager
// would, and runs Input on it; a box the input left open is closed so that
// the test goes on.
void WatchErrorBoxes(TSeen& Seen, TBoxInput Input) {
  SetErrorBoxWatcher([&Seen, Input = std::move(Input)](TErrorBoxView& View) {
    auto* Box = static_cast<Fl_Window*>(View.Handle());
    ++Seen.Opened;
    Seen.Caption = View.Caption();
    Seen.Text = View.Text();
    Seen.WindowTitle = Box->label() != nullptr ? Box->label() : "";
    Seen.OnScreen = WaitOnScreen(Box);
    if (!Seen.OnScreen) {
      View.Close();
      return;
    }
    Seen.Rect = RectOf(Box);
    Seen.HasOk = OkButtonOf(Box) != nullptr;
    Seen.HasStopIcon = ShowsStopIcon(Box);
    FocusWindow(Box);
    Input(Box, Seen);
    Seen.ClosedByInput = PumpUntil([Box] { return Box->shown() == 0; }, 5);
    if (!Seen.ClosedByInput) View.Close();
  });
}

const TBoxInput PressEnter = [](Fl_Window*, TSeen&) { PressKey("Return"); };

const struct {
  const char* Way;
  TBoxInput Input;
} CloseWays[] = {
    {"Enter", PressEnter},
    {"keypad Enter", [](Fl_Window*, TSeen&) { PressKey("KP_Enter"); }},
    {"Escape", [](Fl_Window*, TSeen&) { PressKey("Escape"); }},
    {"OK button", [](Fl_Window* Box, TSeen&) {
       if (Fl_Button* Ok = OkButtonOf(Box)) Click(Ok);
     }},
};

class TErrorBoxTest : public TForm1Test {
 protected:
  TSeen Seen;
};

}  // namespace

TEST_F(TErrorBoxTest, BadCountOpensTheBoxWhichClosesAndTheProgramGoesOn) {
  EXPECT_EQ(Application->Title(), "forms_test") << "the executable's name";
  for (const auto& Close : CloseWays) {
    SCOPED_TRACE(Close.Way);
    Seen = {};
    WatchErrorBoxes(Seen, Close.Input);
    Form->Edit2->SetText("kept");
    Kreiraj("abc");
    EXPECT_EQ(Seen.Opened, 1);
    EXPECT_TRUE(Seen.OnScreen);
    EXPECT_EQ(Seen.Caption, Application->Title());
    EXPECT_EQ(Seen.WindowTitle, Application->Title());
    EXPECT_EQ(Seen.Text, "'abc' is not a valid integer value.");
    EXPECT_TRUE(Seen.HasOk);
    EXPECT_TRUE(Seen.HasStopIcon);
    EXPECT_TRUE(Seen.ClosedByInput) << "the box did not close";
    EXPECT_EQ(Form->Edit2->Text(), "kept");
    EXPECT_TRUE(Form->Visible());
    // The next click works and opens no box.
    Kreiraj("3");
    EXPECT_EQ(Seen.Opened, 1);
    EXPECT_EQ(Form->Edit2->Text().substr(0, 3), "   ");
    EXPECT_EQ(ElementCount, 3);
  }
}

TEST_F(TErrorBoxTest, MeanOfNoElementsReportsAndKeepsItsBox) {
  WatchErrorBoxes(Seen, PressEnter);
  Kreiraj("0");
  ASSERT_EQ(Seen.Opened, 0);
  Form->Edit6->SetText("kept");
  ClickItem(3);
  Click(WidgetOf(Form->Button2));
  EXPECT_EQ(Seen.Opened, 1);
  EXPECT_EQ(Seen.Text, "Invalid floating point operation.");
  EXPECT_EQ(Form->Edit6->Text(), "kept");
}

TEST_F(TErrorBoxTest, CtrlCCopiesCaptionAndText) {
  Fl::copy("nothing was copied", 18, 1);
  WatchErrorBoxes(Seen, [](Fl_Window*, TSeen& S) {
    PressKey("c", mkCtrl);
    S.Clipboard = ReadClipboard();
    PressKey("Return");
  });
  Kreiraj("abc");
  ASSERT_EQ(Seen.Opened, 1);
  const size_t Caption = Seen.Clipboard.find("\n" + Application->Title() + "\n");
  const size_t Text = Seen.Clipboard.find("\n'abc' is not a valid integer value.\n");
  EXPECT_NE(Caption, std::string::npos) << Seen.Clipboard;
  EXPECT_NE(Text, std::string::npos) << Seen.Clipboard;
  EXPECT_LT(Caption, Text) << "the caption comes first";
  EXPECT_TRUE(Seen.ClosedByInput);
}

TEST_F(TErrorBoxTest, MegabyteMessageFitsTheScreenAndCopiesWhole) {
  std::string Count;
  while (Count.size() < (1u << 20)) Count += "1234 abcd efgh" + std::to_string(Count.size()) + " ";
  const std::string Message = "'" + Count + "' is not a valid integer value.";
  WatchErrorBoxes(Seen, [](Fl_Window*, TSeen& S) {
    PressKey("c", mkCtrl);
    S.Clipboard = ReadClipboard();
    PressKey("Return");
  });
  Form->Edit1->SetText(Count);
  Click(WidgetOf(Form->Button1));
  ASSERT_EQ(Seen.Opened, 1);
  EXPECT_TRUE(Seen.Text == Message) << "the box holds the whole message";
  EXPECT_NE(Seen.Clipboard.find(Message), std::string::npos) << "Ctrl+C copies the whole message";
  int X = 0, Y = 0, W = 0, H = 0;
  Fl::screen_work_area(X, Y, W, H);
  EXPECT_GE(Seen.Rect.Left, X);
  EXPECT_GE(Seen.Rect.Top, Y);
  EXPECT_LE(Seen.Rect.Left + Seen.Rect.Width, X + W);
  EXPECT_LE(Seen.Rect.Top + Seen.Rect.Height, Y + H);
  EXPECT_TRUE(Seen.ClosedByInput);
}

// Characters of no width make a line of any length as wide as nothing; the box
// still draws (one X request carries each of its lines).
TEST_F(TErrorBoxTest, LongRunsOfCharactersOfNoWidthShowInTheBox) {
  auto Times = [](std::string_view Piece, size_t N) {
    std::string S;
    S.reserve(Piece.size() * N);
    for (size_t I = 0; I < N; ++I) S += Piece;
    return S;
  };
  const std::string Counts[] = {Times("\xE2\x80\x8B", 333333) + "x", "a" + Times("\xCC\x81", 300000),
                                Times("\xE2\x80\x8D", 1000000)};
  for (const std::string& Count : Counts) {
    Seen = {};
    WatchErrorBoxes(Seen, PressEnter);
    Form->Edit1->SetText(Count);
    Click(WidgetOf(Form->Button1));
    ASSERT_EQ(Seen.Opened, 1);
    EXPECT_TRUE(Seen.OnScreen && Seen.HasStopIcon && Seen.ClosedByInput);
    EXPECT_TRUE(Seen.Text == "'" + Count + "' is not a valid integer value.");
  }
}

TEST(ErrorBoxOfAnyHandler, ReportsWhatTheHandlerLetOut) {
  const struct {
    const char* Case;
    std::function<void()> Throw;
    const char* Text;
  } Cases[] = {
      {"no memory", [] { throw std::bad_alloc(); }, "Out of memory."},
      {"standard error", [] { throw std::runtime_error("disk on fire"); }, "disk on fire."},
      {"own error", [] { throw EInvalidOp(); }, "Invalid floating point operation."},
      {"message ending in a period", [] { throw Exception("Done."); }, "Done."},
  };
  TProbeForm Form(nullptr);
  Form.LoadDescription(TProbeForm::Description(), TProbeForm::Published);
  ShowForm(Form);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Case);
    TSeen Seen;
    WatchErrorBoxes(Seen, PressEnter);
    Form.Action = Case.Throw;
    Click(WidgetOf(Form.Go));
    EXPECT_EQ(Seen.Opened, 1);
    EXPECT_EQ(Seen.Text, Case.Text);
    EXPECT_TRUE(Seen.ClosedByInput);
    // The program goes on: the next click is handled and reports nothing.
    Form.Action = nullptr;
    const int Clicks = Form.Clicks;
    Click(WidgetOf(Form.Go));
    EXPECT_EQ(Form.Clicks, Clicks + 1);
    EXPECT_EQ(Seen.Opened, 1);
  }
  SetErrorBoxWatcher({});
}
