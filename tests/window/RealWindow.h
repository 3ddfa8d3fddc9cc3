// The real TForm1, created in this process, driven step by step: through the
// controls' own interface or as the user's mouse and keys, which are delivered
// to the toolkit as its events. Needs a display (run under tests/with-xvfb.sh).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/window/Steps.h"
#include "window/Unit1.h"

namespace forms {
class TListInput;
}

namespace model {

// Events as the toolkit gets them from the window system.
namespace input {
// A press and release of the left button at the middle of a control's widget
// (for a radio group: at the round button of item Item).
void Click(TControl& Control, int Item = -1);
// One key with modifiers (the toolkit's key code and state), sending Text as the
// key's characters.
void Key(TForm& Form, int KeyCode, int State, const std::string& Text);
// Characters as typed, one key each (UTF-8 sequences kept whole).
void Type(TForm& Form, const std::string& Text);
// Replaces all of an edit box's text as a user does: click into it, Ctrl+A,
// BackSpace, and Ctrl+V of Text put on the clipboard.
void PasteOver(TForm& Form, TEdit& Edit, const std::string& Text);
}  // namespace input

// The decimal separator of the regional settings the test runs under, as the
// test's environment states it in NIZ_EXPECT_SEPARATOR ("." when unset).
std::string ExpectedSeparator();

// Whether the window system shows a window (a toolkit window's handle) now:
// mapped and viewable, after a round trip to the display.
bool Viewable(void* WindowHandle);

// Waits until the display has handled every request sent so far, then handles
// the events that it sent back.
void SyncWithDisplay();
// The window that owns the clipboard (an X window id), and a wait until another
// one does; false when none took it in time.
unsigned long ClipboardOwner();
bool AwaitClipboardOwnerOtherThan(unsigned long Owner, double Seconds);

// The list box an edit box has become (Edit2 after "kreiraj", Edit3 after the
// sort); null while it is a plain input.
const forms::TListInput* ListBoxOf(const TEdit& Edit);
// Where the text of a list box first differs from Leading and then "  " and
// the decimal text of each of Values, "" when it is theirs. Read a piece at a
// time: the box's text is never made whole, so that it can be checked at any
// count and under a memory limit.
std::string ListDifference(const TEdit& Edit, std::string_view Leading, std::span<const int32_t> Values);

// What an error box showed while it was open.
struct TSeenBox {
  std::string Caption;
  std::string Text;
  bool OnScreen = false;  // its window became viewable on the display
  std::chrono::steady_clock::time_point Watched;  // when the watcher got it
  std::chrono::steady_clock::time_point Viewable;  // when it was seen viewable
  size_t Resident = 0;  // bytes of this process resident when the watcher got it
};

// Installs a box watcher that waits for each box to be on screen, records it
// and closes it; removes the watcher again when destroyed.
class TBoxRecorder {
 public:
  TBoxRecorder();
  ~TBoxRecorder();
  TBoxRecorder(const TBoxRecorder&) = delete;
  TBoxRecorder& operator=(const TBoxRecorder&) = delete;
  // The boxes seen since the last call.
  std::vector<TSeenBox> Take();

 private:
  std::vector<TSeenBox> Seen_;
};

// A fresh TForm1 from its resource, shown and drawn, as Form1.
std::unique_ptr<TForm1> CreateShownForm();

class TRealWindow : public TSystem {
 public:
  TRealWindow();
  ~TRealWindow() override;

  void Reset() override;
  void Apply(const TStep& Step) override;
  TObservation Observe() override;

  TForm1& Form() { return *Form_; }

 private:
  TEdit& EditBox(int Box);
  std::unique_ptr<TForm1> Form_;
  TBoxRecorder Boxes_;
};

}  // namespace model
