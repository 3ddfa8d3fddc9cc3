// The clipboard with other programs, some of them hostile (tests/forms/HostileOwner.c):
// a paste arrives as valid UTF-8 of its first line, in one reply or in pieces;
// a reply that is not what it claims pastes nothing and harms nothing; a slow
// sender holds neither the window nor a part of its text in the box; and a
// large copy reaches the other program whole.
#include <FL/Fl.H>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/fltk/EditTesting.h"
#include "tests/forms/Form1Fixture.h"

extern char** environ;

namespace {

const std::string Fffd = "\xEF\xBF\xBD";

// The hostile owner, started with its arguments and its standard input; it
// owns the clipboard once constructed, and is stopped when destroyed.
class THostileOwner {
 public:
  explicit THostileOwner(std::vector<std::string> Args, const std::string& Input = "") {
    Args.insert(Args.begin(), NIZ_HOSTILE_OWNER);
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    int In[2], Out[2];
    if (pipe(In) != 0 || pipe(Out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, In[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
    for (const int Fd : {In[0], In[1], Out[0], Out[1]}) posix_spawn_file_actions_addclose(&Actions, Fd);
    const int Spawned = posix_spawn(&Pid_, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(In[0]);
    close(Out[1]);
    From_ = Out[0];
    if (Spawned != 0) throw std::runtime_error("the hostile owner cannot be started");
    for (size_t Done = 0; Done < Input.size();) {
      const ssize_t N = write(In[1], Input.data() + Done, Input.size() - Done);
      if (N <= 0) break;
      Done += static_cast<size_t>(N);
    }
    close(In[1]);
    if (!Await("ready")) throw std::runtime_error("the hostile owner did not take the clipboard");
    Settle();  // this program's notice that it lost the clipboard
  }
  ~THostileOwner() {
    kill(Pid_, SIGTERM);
    waitpid(Pid_, nullptr, 0);
    close(From_);
    Settle();
  }
  THostileOwner(const THostileOwner&) = delete;
  THostileOwner& operator=(const THostileOwner&) = delete;

  // Handles events until the owner has written Line.
  bool Await(const std::string& Line, double Seconds = 10) {
    return PumpUntil([&] { return Said(Line); }, Seconds);
  }
  // Whether it has written Line so far.
  bool Said(const std::string& Line) {
    pollfd P{From_, POLLIN, 0};
    char Buffer[256];
    while (poll(&P, 1, 0) > 0) {
      const ssize_t N = read(From_, Buffer, sizeof Buffer);
      if (N <= 0) break;
      Output_.append(Buffer, static_cast<size_t>(N));
    }
    return ("\n" + Output_).find("\n" + Line + "\n") != std::string::npos;
  }

 private:
  pid_t Pid_ = 0;
  int From_ = -1;
  std::string Output_;
};

// Compares long texts without printing them.
void ExpectSameText(const std::string& Actual, const std::string& Expected) {
  EXPECT_EQ(Actual.size(), Expected.size());
  EXPECT_TRUE(Actual == Expected) << "the texts differ";
}

}  // namespace

TEST_F(TForm1Test, PasteArrivesAsValidUtf8UpToItsFirstLineBreak) {
  const struct {
    const char* Case;
    std::vector<std::string> Owner;
    std::string Bytes, Pasted;
  } Cases[] = {
      {"Latin-1", {"text", "STRING"}, "caf\xe9", "caf\xc3\xa9"},
      {"a byte that is no character", {"text", "UTF8_STRING"}, "\xff", Fffd},
      {"a character cut short", {"text", "UTF8_STRING"}, "12\xe2\x82", "12" + Fffd + Fffd},
      {"Latin-1 in pieces", {"incr", "STRING", "3"}, "caf\xe9 \xff!", "caf\xc3\xa9 \xc3\xbf!"},
      {"pieces that split characters", {"incr", "UTF8_STRING", "2"}, "\xe2\x82\xac\xff\xc3\xa9", "\xe2\x82\xac" + Fffd + "\xc3\xa9"},
      {"CR LF", {"text", "UTF8_STRING"}, "12\r\n34\r\n", "12"},
      {"CR LF in pieces", {"incr", "UTF8_STRING", "3"}, "12\r\n34\r\n", "12"},
      {"white space before LF", {"text", "UTF8_STRING"}, " 7\t \n8", " 7\t "},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    Form->Edit1->SetText("ab");
    PressKey("Right");  // between "a" and "b"
    THostileOwner Owner(C.Owner, C.Bytes);
    PressKey("v", mkCtrl);
    const std::string Expected = "a" + C.Pasted + "b";
    PumpUntil([&] { return Form->Edit1->Text() != "ab"; }, 5);
    Settle();
    EXPECT_EQ(Form->Edit1->Text(), Expected);
  }
}

TEST_F(TForm1Test, RepliesThatAreNotTextPasteNothingAndHarmNothing) {
  const struct {
    const char* Case;
    std::vector<std::string> Owner;
    const char* LastAsked;
  } Cases[] = {
      {"TARGETS as 64 KB of 8-bit items", {"targets8", "65536"}, "STRING"},
      {"TARGETS as 1 MB of 8-bit items", {"targets8", "1048576"}, "STRING"},
      {"text as 32-bit integers", {"badtype"}, "UTF8_STRING"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    Form->Edit1->SetText("ab");
    PressKey("Right");
    {
      THostileOwner Owner(C.Owner);
      PressKey("v", mkCtrl);
      ASSERT_TRUE(Owner.Await(std::string("asked ") + C.LastAsked));
      Settle();
    }
    EXPECT_EQ(Form->Edit1->Text(), "ab");
    // The box goes on: an honest paste arrives.
    ClipboardFromAnotherProgram("5");
    PressKey("v", mkCtrl);
    PumpUntil([&] { return Form->Edit1->Text() != "ab"; }, 5);
    EXPECT_EQ(Form->Edit1->Text(), "a5b");
  }
  Fl::copy("", 0, 1);  // the clipboard back from xclip, which ends
}

// The menu's Paste asks the owner for its forms: only a list of atoms names them.
TEST_F(TForm1Test, TheMenuTakesTheClipboardsFormsOnlyAsAListOfAtoms) {
  const struct {
    const char* Case;
    std::vector<std::string> Owner;
    bool Paste;
  } Cases[] = {
      {"TARGETS as 64 KB of 8-bit items", {"targets8", "65536"}, false},
      {"TARGETS as 8-bit items whose bytes spell atoms that name text", {"targets8atoms"}, false},
      {"TARGETS as 32-bit integers that name text", {"targetsint"}, false},
      {"TARGETS as atoms that name text", {"text", "UTF8_STRING"}, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    Form->Edit1->SetText("ab");
    PressKey("Right");
    THostileOwner Owner(C.Owner, "5");
    int Opened = 0;
    bool Answered = false, Paste = !C.Paste;
    SetEditMenuWatcher([&](TEditMenuView& View) {
      ++Opened;
      Answered = PumpUntil([&] { return View.ClipboardAnswered(); }, 5);
      Paste = View.Items().at(4).Enabled;  // Undo, Redo, Cut, Copy, Paste
      SendKey("Escape");
    });
    PressKey("Menu");
    PumpUntil([&] { return Opened > 0; }, 5);
    SetEditMenuWatcher({});
    Settle();
    EXPECT_EQ(Opened, 1);
    EXPECT_TRUE(Answered);
    EXPECT_EQ(Paste, C.Paste);
    EXPECT_EQ(Form->Edit1->Text(), "ab");
  }
}

TEST_F(TForm1Test, ASlowPasteHoldsNeitherTheWindowNorAPartOfItsText) {
  Form->Edit1->SetText("ab");
  PressKey("Right");
  // One byte every quarter of a second: seven seconds for 28 bytes.
  THostileOwner Owner({"slow", "250", "28"});
  PressKey("v", mkCtrl);
  ASSERT_TRUE(Owner.Await("asked UTF8_STRING"));
  TypeText("9");
  EXPECT_TRUE(PumpUntil([&] { return Form->Edit1->Text() == "a9b"; }, 2));
  EXPECT_FALSE(Owner.Said("end")) << "the window took the key only after the transfer";
  // The transfer is dropped within its bound, and nothing of it arrives.
  EXPECT_TRUE(Owner.Await("stalled", 10));
  Settle();
  EXPECT_EQ(Form->Edit1->Text(), "a9b");
}

TEST_F(TForm1Test, ALargeCopyReachesAnotherProgramWhole) {
  // Larger than one request of the display can carry (16 MB).
  std::string Text;
  Text.reserve(20 << 20);
  for (int I = 0; Text.size() < (20u << 20); ++I) Text += "  " + std::to_string(I % 100);
  Form->Edit2->SetText(Text);
  Click(WidgetOf(Form->Edit2));
  PressKey("a", mkCtrl);
  PressKey("c", mkCtrl);
  ExpectSameText(ReadClipboard(), Text);
  // And the same through the error box of a count that long.
  Form->Edit1->SetText(Text);
  std::string Copied;
  SetErrorBoxWatcher([&](TErrorBoxView& Box) {
    WaitOnScreen(static_cast<Fl_Window*>(Box.Handle()));
    FocusWindow(static_cast<Fl_Window*>(Box.Handle()));
    PressKey("c", mkCtrl);
    Copied = ReadClipboard();
    Box.Close();
  });
  Click(WidgetOf(Form->Button1));
  EXPECT_NE(Copied.find("'" + Text + "' is not a valid integer value."), std::string::npos)
      << "copied " << Copied.size() << " bytes";
}
