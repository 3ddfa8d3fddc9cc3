/*
 * Carries out abstract steps on a live form in this process and reads the outcome back as plain
 * data. Apply works either through a control's own methods or through forged toolkit events, and
 * Observe copies the texts, the radio item, the array and the error boxes. Error boxes take a side
 * path: the recorder's watcher notes and closes them as they open, and they wait there until
 * Observe takes them. Form1, Elements and ElementCount are globals shared with the program, so
 * Reset has to put them back along with the form.
 */
#include "tests/window/RealWindow.h"

#include "tests/rtl/ChildProcess.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "numbers/Numbers.h"
#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "platform/forms/fltk/ListInput.h"

namespace model {

namespace {

Fl_Widget* WidgetOf(TControl& C) { return static_cast<Fl_Widget*>(C.Handle()); }

Fl_Window* WindowOf(TForm& F) { return static_cast<Fl_Window*>(F.Handle()); }

// The toolkit reads the event's characters through a mutable pointer.
void SetEventText(std::string& Buffer, const std::string& Text) {
  // The toolkit is pointed at this copy, not at Text, so Buffer has to outlive the handling of the
  // event; the callers pass EventText, which stays valid after they return.
  Buffer = Text;
  Fl::e_text = Buffer.data();
  Fl::e_length = static_cast<int>(Text.size());
}

std::string EventText;

// The caption every error box must carry: the executable's name without its
// extension, all but the first character in lower case (the names of the test
// executables are ASCII).
const std::string& ExpectedTitle() {
  static const std::string Title = [] {
    char Path[4096];
    const ssize_t N = readlink("/proc/self/exe", Path, sizeof Path);
    if (N <= 0) throw std::runtime_error("cannot read /proc/self/exe");
    std::string Name(Path, static_cast<size_t>(N));
    // Without a slash rfind gives npos, and npos + 1 is 0, so nothing is erased.
    // "/tmp/My_Test.bin" becomes "My_Test.bin", then "My_Test" and at last "My_test"; a dot in
    // first place is kept as part of the name.
    Name.erase(0, Name.rfind('/') + 1);
    const size_t Dot = Name.rfind('.');
    if (Dot != std::string::npos && Dot > 0) Name.erase(Dot);
    for (size_t I = 1; I < Name.size(); ++I)
      if (Name[I] >= 'A' && Name[I] <= 'Z') Name[I] = static_cast<char>(Name[I] + 32);
    return Name;
  }();
  return Title;
}

}  // namespace

std::string ExpectedSeparator() {
  const char* S = std::getenv("NIZ_EXPECT_SEPARATOR");
  return S != nullptr && *S != '\0' ? S : ".";
}

const forms::TListInput* ListBoxOf(const TEdit& Edit) {
  return Edit.IsListBox() ? dynamic_cast<const forms::TListInput*>(static_cast<Fl_Widget*>(Edit.Handle())) : nullptr;
}

std::string ListDifference(const TEdit& Edit, std::string_view Leading, std::span<const int32_t> Values) {
  const forms::TListInput* Box = ListBoxOf(Edit);
  if (Box == nullptr) return "not a list box";
  const forms::TPieceTable& Table = Box->Content().Table();
  const uint64_t Size = Table.Length();
  // The box's bytes a window at a time, each compared with the expected text
  // made alongside.
  constexpr uint64_t Window = uint64_t{1} << 20;
  std::string Got, Expected(Leading);
  uint64_t At = 0;  // the box's byte at Expected's start
  size_t Element = 0;
  auto Compare = [&](bool Last) -> std::string {
    // A call before the end compares one full window and leaves the rest for the next: of 1048580
    // bytes gathered, 1048576 are compared and 4 stay. The last call takes all that is left.
    const uint64_t N = Last ? Expected.size() : std::min<uint64_t>(Expected.size(), Window);
    if (At + N > Size) return "the box ends at byte " + std::to_string(Size) + ", before element " + std::to_string(Element);
    Got.resize(N);
    Table.Read(At, At + N, Got.data());
    if (std::memcmp(Got.data(), Expected.data(), N) != 0) {
      const size_t Diff = static_cast<size_t>(std::mismatch(Got.begin(), Got.end(), Expected.begin()).first - Got.begin());
      return "differs at byte " + std::to_string(At + Diff) + " (before element " + std::to_string(Element) + ")";
    }
    Expected.erase(0, N);
    At += N;
    return "";
  };
  for (; Element < Values.size(); ++Element) {
    Expected += "  ";
    Expected += std::to_string(Values[Element]);
    if (Expected.size() >= Window)
      if (std::string D = Compare(false); !D.empty()) return D;
  }
  if (std::string D = Compare(true); !D.empty()) return D;
  // The expected text has matched by now, so anything left is surplus; without this check a list
  // that is too long would pass.
  if (At != Size) return std::to_string(Size - At) + " bytes after the last element";
  return "";
}

namespace input {

void Click(TControl& Control, int Item) {
  Fl_Widget* W = WidgetOf(Control);
  int X = W->x() + W->w() / 2;
  if (Item >= 0) {
    // The result boxes lie over the right of the items: click the item's
    // round button at its left end, as a user does.
    W = static_cast<Fl_Group*>(W)->child(Item);
    X = W->x() + W->h() / 2;
  }
  Fl_Window* Win = W->window();
  const int Y = W->y() + W->h() / 2;
  Fl::e_x = X, Fl::e_y = Y;
  Fl::e_x_root = Win->x_root() + X, Fl::e_y_root = Win->y_root() + Y;
  Fl::e_clicks = 0, Fl::e_is_click = 1;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  SetEventText(EventText, "");
  Fl::handle(FL_PUSH, Win);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, Win);
}

void Key(TForm& Form, int KeyCode, int State, const std::string& Text) {
  Fl::e_keysym = KeyCode;
  Fl::e_state = State;
  SetEventText(EventText, Text);
  Fl::handle(FL_KEYBOARD, WindowOf(Form));
  Fl::e_state = 0;
  Fl::handle(FL_KEYUP, WindowOf(Form));
}

void Type(TForm& Form, const std::string& Text) {
  for (size_t I = 0; I < Text.size();) {
    const auto Lead = static_cast<unsigned char>(Text[I]);
    // The first byte tells the length of a UTF-8 sequence: 0xC5 gives 2, 0xE2 gives 3, 0xF0 gives
    // 4. Text must be valid UTF-8 for the cuts to fall between characters.
    const size_t N = Lead < 0x80 ? 1 : Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
    const std::string Char = Text.substr(I, N);
    int Code = 0, State = 0;
    if (N == 1) {
      Code = Lead;
      // A letter's key code is its lower case form and Shift tells the case: "F" goes out as the
      // code of 'f' with FL_SHIFT, while the characters sent stay "F".
      if (Lead >= 'A' && Lead <= 'Z') Code = Lead + 32, State = FL_SHIFT;
    } else {
      // A key for a character beyond ASCII carries its Unicode value.
      Code = static_cast<int>(0x01000000 + fl_utf8decode(Char.data(), Char.data() + N, nullptr));
    }
    Key(Form, Code, State, Char);
    I += N;
  }
}

void PasteOver(TForm& Form, TEdit& Edit, const std::string& Text) {
  Click(Edit);
  Key(Form, 'a', FL_CTRL, "\x01");
  Key(Form, FL_BackSpace, 0, "\b");
  if (Text.empty()) return;
  Fl::copy(Text.data(), static_cast<int>(Text.size()), 1);
  Key(Form, 'v', FL_CTRL, "\x16");
  Application->ProcessMessages();  // a paste from another owner arrives as events
}

}  // namespace input

TBoxRecorder::TBoxRecorder() {
  // The watcher captures this, so the recorder must stay at its address while installed, and the
  // destructor takes the watcher out before Seen_ is destroyed.
  SetErrorBoxWatcher([this](TErrorBoxView& Box) {
    const size_t Resident = MemoryInUse().Resident;  // before the copies below
    TSeenBox Seen{Box.Caption(), Box.Text(), false, std::chrono::steady_clock::now(), {}, Resident};
    // A box that is not viewable within 10 seconds is recorded with OnScreen false and closed all
    // the same, so the fault turns up in Observe instead of hanging the run. The wait runs the
    // toolkit's event loop meanwhile.
    const auto Until = Seen.Watched + std::chrono::seconds(10);
    while (!(Seen.OnScreen = Viewable(Box.Handle())) && std::chrono::steady_clock::now() < Until) Fl::wait(0.001);
    Seen.Viewable = std::chrono::steady_clock::now();
    Seen_.push_back(std::move(Seen));
    Box.Close();
  });
}

TBoxRecorder::~TBoxRecorder() { SetErrorBoxWatcher({}); }

std::vector<TSeenBox> TBoxRecorder::Take() {
  std::vector<TSeenBox> Out;
  Out.swap(Seen_);
  return Out;
}

std::unique_ptr<TForm1> CreateShownForm() {
  auto F = std::make_unique<TForm1>(nullptr);
  F->LoadResource(TForm1::ResourceName, TForm1::Published);
  Form1 = F.get();
  F->Show();
  Application->ProcessMessages();
  return F;
}

TRealWindow::TRealWindow() { Reset(); }

TRealWindow::~TRealWindow() {
  // Boxes_ is declared after Form_ and would be destroyed first; resetting here takes the form
  // down while the watcher is still installed.
  Form_.reset();
  Form1 = nullptr;
}

void TRealWindow::Reset() {
  Form_.reset();
  Form1 = nullptr;
  // The array as at program start.
  Elements = TDynArray<int32_t>();
  ElementCount = 0;
  Form_ = CreateShownForm();
  // Drops boxes recorded before this point, so that the next Observe reports just those of steps
  // applied since.
  Boxes_.Take();
}

TEdit& TRealWindow::EditBox(int Box) {
  TEdit* const All[] = {nullptr,       Form_->Edit1, Form_->Edit2, Form_->Edit3,
                        Form_->Edit4,  Form_->Edit5, Form_->Edit6};
  // Slot 0 is a null placeholder that lets Box index the table directly; this check keeps it and
  // numbers outside the table from being dereferenced.
  if (Box < 1 || Box > 6) throw std::invalid_argument("no edit box " + std::to_string(Box));
  return *All[Box];
}

void TRealWindow::Apply(const TStep& S) {
  TForm1& F = *Form_;
  const bool Events = S.Way == TWay::Events;
  switch (S.Kind) {
    case TStepKind::SetText:
      if (Events) input::PasteOver(F, EditBox(S.Box), S.Text);
      else EditBox(S.Box).SetText(S.Text);
      break;
    case TStepKind::AppendText:
      input::Click(EditBox(S.Box));
      input::Key(F, FL_End, 0, "");
      input::Type(F, S.Text);
      break;
    case TStepKind::Create:
      if (Events) input::Click(*F.Button1);
      else F.Button1->Click();
      break;
    case TStepKind::Select:
      // Item -1 has no button to click, so it goes through SetItemIndex whatever the step's way.
      if (Events && S.Item >= 0) input::Click(*F.RadioGroup1, S.Item);
      else F.RadioGroup1->SetItemIndex(S.Item);
      break;
    case TStepKind::Run:
      if (Events) input::Click(*F.Button2);
      else F.Button2->Click();
      break;
  }
  // Let the window draw what the step changed.
  Application->ProcessMessages();
}

// Taking the boxes empties the recorder, so a second call with no step between them reports none.
// Call it once after each Apply.
TObservation TRealWindow::Observe() {
  TObservation O;
  for (int Box = 1; Box <= 6; ++Box) O.Edit[Box] = EditBox(Box).Text();
  O.ItemIndex = Form_->RadioGroup1->ItemIndex();
  O.ElementCount = ElementCount;
  O.Elements.assign(Elements.begin(), Elements.end());
  const std::string& Title = ExpectedTitle();
  for (TSeenBox& B : Boxes_.Take()) {
    // A box with the wrong caption, or one not on screen, shows as a different box.
    std::string Seen = std::move(B.Text);
    if (B.Caption != Title) Seen = "[caption \"" + B.Caption + "\"] " + Seen;
    if (!B.OnScreen) Seen = "[not on screen] " + Seen;
    O.ErrorBoxes.push_back(std::move(Seen));
  }
  return O;
}

}  // namespace model
