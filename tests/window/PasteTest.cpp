// 10 MB of text pasted into Edit1 from another program's clipboard (xclip owns
// it, so the text crosses the window system in pieces), then "kreiraj": the
// error box opens with the message quoting the whole text, closes, and the
// window goes on. Prints how long the box took to be on screen after the click
// and the peak of resident memory against the text's size; the figures are
// measurements, not pass conditions. NIZ_PASTE_MB sets the size (10 by default;
// the memory figure is the one to watch at 200).
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>
#include <string>

#include "numbers/Numbers.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;
using TClock = std::chrono::steady_clock;

const size_t PasteBytes = [] {
  const char* Mb = std::getenv("NIZ_PASTE_MB");
  return static_cast<size_t>(Mb != nullptr && std::atoi(Mb) > 0 ? std::atoi(Mb) : 10) << 20;
}();

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS").
size_t StatusBytes(const std::string& Name) {
  FILE* Status = std::fopen("/proc/self/status", "r");
  if (Status == nullptr) return 0;
  char Line[256];
  size_t Kb = 0;
  while (std::fgets(Line, sizeof Line, Status) != nullptr)
    if (std::string(Line).rfind(Name + ":", 0) == 0) Kb = std::strtoull(Line + Name.size() + 1, nullptr, 10);
  std::fclose(Status);
  return Kb << 10;
}

// What a person might paste: a list of numbers copied from somewhere, with
// letters, characters beyond ASCII and trailing white space.
std::string PastedText() {
  std::mt19937 Rng(3);
  std::string Text;
  Text.reserve(PasteBytes + 8);
  while (Text.size() < PasteBytes) {
    Text += "  ";
    Text += std::to_string(Rng() % 100);
    if (Rng() % 1000 == 0) Text += " \xc5\xbe x\xe2\x82\xac";
  }
  // Cut at a character's start, pad with digits, end in two spaces.
  size_t End = PasteBytes - 2;
  while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) --End;
  Text.resize(End);
  Text.resize(PasteBytes - 2, '7');
  Text += "  ";
  return Text;
}

// Puts Text on the clipboard through xclip, which keeps serving it from the
// background until another program takes the clipboard.
bool ClipboardByXclip(const std::string& Text) {
  FILE* Pipe = popen("xclip -selection clipboard -i", "w");
  if (Pipe == nullptr) return false;
  const bool Written = std::fwrite(Text.data(), 1, Text.size(), Pipe) == Text.size();
  return pclose(Pipe) == 0 && Written;
}

double Milliseconds(TClock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

TEST(HugePaste, TenMegabytesInEdit1EndInTheErrorBox) {
  Application->Initialize();
  const std::string Text = PastedText();
  ASSERT_EQ(Text.size(), PasteBytes);

  TBoxRecorder Boxes;
  std::unique_ptr<TForm1> Form = CreateShownForm();
  TForm1& F = *Form;

  // An array and its list before the paste.
  input::PasteOver(F, *F.Edit1, "5");
  input::Click(*F.Button1);
  ASSERT_EQ(ElementCount, 5);
  const std::string List = F.Edit2->Text();
  const std::vector<int32_t> Before(Elements.begin(), Elements.end());

  const size_t ResidentBefore = StatusBytes("VmRSS");
  const unsigned long OurOwner = ClipboardOwner();
  ASSERT_TRUE(ClipboardByXclip(Text));
  // The window learns that it no longer owns the clipboard, as it would before
  // a key pressed after the copy.
  ASSERT_TRUE(AwaitClipboardOwnerOtherThan(OurOwner, 60)) << "xclip never took the clipboard";
  const auto PasteStart = TClock::now();
  input::Click(*F.Edit1);
  input::Key(F, 'a', FL_CTRL, "\x01");
  input::Key(F, FL_BackSpace, 0, "\b");
  input::Key(F, 'v', FL_CTRL, "\x16");
  // Watched through the widget's length: a copy of the text would add to the memory measured.
  const auto* Input = static_cast<const Fl_Input*>(F.Edit1->Handle());
  for (const auto Until = PasteStart + std::chrono::seconds(120);
       static_cast<size_t>(Input->size()) < Text.size() && TClock::now() < Until;)
    Fl::wait(0.01);
  const double PasteMs = Milliseconds(TClock::now() - PasteStart);
  const size_t PastePeak = StatusBytes("VmHWM");
  ASSERT_EQ(F.Edit1->Text().size(), Text.size()) << "the paste did not arrive whole: " << F.Edit1->Text().substr(0, 50);
  ASSERT_TRUE(F.Edit1->Text() == Text) << "the pasted text differs";
  Application->ProcessMessages();

  const auto Clicked = TClock::now();
  input::Click(*F.Button1);
  const auto Closed = TClock::now();
  const std::vector<TSeenBox> Seen = Boxes.Take();
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_TRUE(Seen[0].OnScreen) << "the box never was on screen";
  EXPECT_TRUE(Seen[0].Text == "'" + Text + "' is not a valid integer value.")
      << "box text of " << Seen[0].Text.size() << " bytes begins " << Seen[0].Text.substr(0, 40);

  // The window goes on: nothing changed, and the next count works.
  EXPECT_EQ(F.Edit1->Text().size(), Text.size());
  EXPECT_EQ(F.Edit2->Text(), List);
  EXPECT_EQ(std::vector<int32_t>(Elements.begin(), Elements.end()), Before);
  input::PasteOver(F, *F.Edit1, "7");
  input::Click(*F.Button1);
  EXPECT_EQ(ElementCount, 7);
  EXPECT_EQ(F.Edit2->Text(), " " + ListText(Elements));
  EXPECT_TRUE(Boxes.Take().empty());

  auto Times = [&](size_t Bytes) { return static_cast<double>(Bytes - std::min(Bytes, ResidentBefore)) / static_cast<double>(Text.size()); };
  std::printf("memory beyond the %zu MB resident before the paste, in times the text: %.2f at the paste's peak, "
              "%.2f while the box is open\n", ResidentBefore >> 20, Times(PastePeak), Times(Seen[0].Resident));
  std::printf("paste of %zu bytes into Edit1: %.0f ms; click to the box's watcher: %.1f ms, "
              "to its window viewable: %.1f ms; click to the box closed: %.1f ms\n",
              Text.size(), PasteMs, Milliseconds(Seen[0].Watched - Clicked), Milliseconds(Seen[0].Viewable - Clicked),
              Milliseconds(Closed - Clicked));
  Fl::copy("", 0, 1);  // takes the clipboard back, so that xclip ends
  Application->ProcessMessages();
}

}  // namespace
