// The edit box: texts of any length, a paste taken exactly as it is up to its
// first line break, and the cursor at the start after the program sets a text.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <string>

#include "tests/forms/Form1Fixture.h"

namespace {

Fl_Input* InputOf(TEdit* Edit) { return static_cast<Fl_Input*>(WidgetOf(Edit)); }

// Text of about Length characters with digits, letters and spaces.
std::string LongText(size_t Length) {
  std::string S;
  while (S.size() < Length) S += "  " + std::to_string(S.size() % 100) + " x";
  S.resize(Length);
  return S;
}

// Compares long texts without printing them.
void ExpectSameText(const std::string& Actual, const std::string& Expected) {
  EXPECT_EQ(Actual.size(), Expected.size());
  EXPECT_TRUE(Actual == Expected) << "the texts differ";
}

}  // namespace

TEST_F(TForm1Test, SetTextOfAnyLengthReadsBackWhole) {
  for (const size_t Length : {size_t{32767}, size_t{32768}, size_t{100000}, size_t{3890000}}) {
    SCOPED_TRACE(Length);
    const std::string Text = LongText(Length);
    Form->Edit2->SetText(Text);
    ExpectSameText(Form->Edit2->Text(), Text);
    EXPECT_EQ(static_cast<size_t>(InputOf(Form->Edit2)->size()), Length);
  }
}

TEST_F(TForm1Test, TypingIntoALongTextKeepsItAll) {
  const std::string Text = LongText(100000);
  Form->Edit1->SetText(Text);
  TypeText("9");
  ExpectSameText(Form->Edit1->Text(), "9" + Text);
  PressKey("End");
  TypeText("8");
  ExpectSameText(Form->Edit1->Text(), "9" + Text + "8");
}

TEST_F(TForm1Test, CursorIsAtTheStartAfterSetText) {
  TypeText("12345");
  ASSERT_EQ(InputOf(Form->Edit1)->position(), 5);
  Form->Edit1->SetText("abc");
  EXPECT_EQ(InputOf(Form->Edit1)->position(), 0);
  EXPECT_EQ(InputOf(Form->Edit1)->mark(), 0);
  TypeText("x");
  EXPECT_EQ(Form->Edit1->Text(), "xabc");
}

TEST_F(TForm1Test, PasteIsTakenAsItIsUpToItsFirstLineBreak) {
  const struct {
    const char* Case;
    std::string Text, Kept;
  } Pastes[] = {
      {"trailing spaces", "12   ", "12   "},
      {"spaces and a tab around", "  7 \t ", "  7 \t "},
      {"a megabyte", LongText(1 << 20) + "  ", LongText(1 << 20) + "  "},
      {"a line break at the end", "12\n", "12"},
      {"CR LF and more lines", " 5 \r\n6\r\n", " 5 "},
      {"a CR alone", "7\r8", "7"},
      {"a megabyte, then a line", LongText(1 << 20) + "\n" + LongText(100), LongText(1 << 20)},
  };
  const struct {
    const char* Source;
    void (*Put)(const std::string&);
  } Sources[] = {
      {"this program", [](const std::string& T) { Fl::copy(T.data(), static_cast<int>(T.size()), 1); }},
      {"another program", ClipboardFromAnotherProgram},
  };
  for (const auto& Source : Sources)
    for (const auto& Paste : Pastes) {
      SCOPED_TRACE(std::string(Source.Source) + ", " + Paste.Case);
      Form->Edit1->SetText("ab");
      PressKey("Right");  // between "a" and "b"
      Source.Put(Paste.Text);
      PressKey("v", mkCtrl);
      const std::string Expected = "a" + Paste.Kept + "b";
      PumpUntil([&] { return Form->Edit1->Text().size() >= Expected.size() && Form->Edit1->Text() != "ab"; });
      Settle();
      ExpectSameText(Form->Edit1->Text(), Expected);
    }
  Fl::copy("", 0, 1);  // the clipboard back from the other program, which ends
}
