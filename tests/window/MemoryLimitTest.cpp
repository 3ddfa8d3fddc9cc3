// "kreiraj" with a count whose array cannot be had: in a child process whose
// address space is limited to what it uses plus a little, the click shows
// "Out of memory." in the error box, and the array, Edit2 and every result box
// are afterwards as they were before the click; the window then goes on
// working under the same limit. A count whose array fits but whose list text
// would not fit beside it is created and listed: the list box shows a view of
// the drawn values and makes no text of its own. The same for a copy, a cut and a
// key typed into a box whose text is larger than what is left, and for a redo
// that would take such a text out.
#include <FL/Enumerations.H>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "numbers/Numbers.h"
#include "platform/forms/fltk/EditTesting.h"
#include "platform/forms/fltk/ListInput.h"
#include "tests/rtl/ChildProcess.h"
#include "tests/window/RealWindow.h"

namespace {

using namespace model;

size_t AddressSpaceInUse() { return MemoryInUse().AddressSpace; }

// What differs between two observations of the window, "" when nothing.
std::string Differences(const TObservation& Before, const TObservation& After) {
  std::string Out;
  for (int Box = 1; Box <= 6; ++Box)
    if (Before.Edit[Box] != After.Edit[Box]) Out += " Edit" + std::to_string(Box);
  if (Before.ItemIndex != After.ItemIndex) Out += " ItemIndex";
  if (Before.ElementCount != After.ElementCount) Out += " ElementCount";
  if (Before.Elements != After.Elements) Out += " Elements";
  return Out;
}

std::string Boxes(const std::vector<std::string>& Texts) {
  std::string Out;
  for (const auto& B : Texts) Out += "[" + B + "]";
  return Out.empty() ? "no box" : Out;
}
std::string Boxes(const TObservation& O) { return Boxes(O.ErrorBoxes); }
std::string Boxes(const std::vector<TSeenBox>& Seen) {
  std::vector<std::string> Texts;
  for (const auto& B : Seen) Texts.push_back(B.Text);
  return Boxes(Texts);
}

// In the child: a window with an array whose sorted order differs from the
// drawn one and a result in every box; then the click under the limit.
std::string CreateUnderLimit(const std::string& CountText, size_t Headroom) {
  Application->Initialize();
  TRealWindow Window;
  // A step as the user takes it; Do observes the window after it too (every
  // box's text made whole).
  auto Step = [&](TStepKind Kind, int BoxOrItem = 1, std::string Text = "") {
    TStep S;
    S.Kind = Kind;
    S.Box = S.Item = BoxOrItem;
    S.Text = std::move(Text);
    S.Way = TWay::Events;
    Window.Apply(S);
  };
  auto Do = [&](TStepKind Kind, int BoxOrItem = 1, std::string Text = "") {
    Step(Kind, BoxOrItem, std::move(Text));
    return Window.Observe();
  };
  Do(TStepKind::SetText, 1, "9");
  Do(TStepKind::Create);
  for (int Item = 0; Item <= 3; ++Item) {
    Do(TStepKind::Select, Item);
    if (!Do(TStepKind::Run).ErrorBoxes.empty()) return "(an operation failed before the limit)";
  }
  const TObservation Before = Do(TStepKind::SetText, 1, CountText);
  if (Before.ElementCount != 9 || Before.Edit[6].empty()) return "(no array before the limit)";

  const size_t InUse = AddressSpaceInUse();
  rlimit Limit{InUse + Headroom, RLIM_INFINITY};
  if (InUse == 0 || setrlimit(RLIMIT_AS, &Limit) != 0) return "(no limit)";

  Step(TStepKind::Create);
  // Edit2 under the limit, read as the box reads it: the list of the array
  // it now has, no text held by the box, a draw of what shows only.
  const forms::TListInput* Box = ListBoxOf(*Window.Form().Edit2);
  // Its old list when the click was refused (that list is of the drawn
  // order, which the sort since changed in the array).
  const bool Created = ElementCount != Before.ElementCount;
  const std::string Wrong = Created ? ListDifference(*Window.Form().Edit2, " ", {Elements.begin(), Elements.end()})
                            : Window.Form().Edit2->Text() == Before.Edit[2] ? ""
                                                                            : "changed";
  const auto Small = [](uint64_t Bytes) { return Bytes < 4096 ? std::string("small") : std::to_string(Bytes); };
  const std::string Shown =
      Box == nullptr ? "no list box"
                     : "list " + (Wrong.empty() ? std::string("right") : Wrong) + ", held " +
                           Small(Box->Content().Table().MemoryBytes()) + ", drawn " +
                           (Box->damage() != 0 || Box->DrawnBytes() == 0 ? std::string("not") : Small(Box->DrawnBytes()));
  // Every box's text, for the comparison, only with the limit lifted.
  Limit.rlim_cur = RLIM_INFINITY;
  setrlimit(RLIMIT_AS, &Limit);
  const TObservation After = Window.Observe();
  Limit.rlim_cur = InUse + Headroom;
  setrlimit(RLIMIT_AS, &Limit);
  std::string Report = Boxes(After) + " changed:" + Differences(Before, After) + " | " + Shown;

  // The window goes on under the same limit (Edit2's text is not made whole
  // until its list is a small one again).
  Step(TStepKind::SetText, 1, "4");
  const TObservation Next = Do(TStepKind::Create);
  const bool Listed = Next.Edit[2] == " " + ListText(Elements);
  Report += " | then " + Boxes(Next) + ", " + std::to_string(Next.ElementCount) + " elements" +
            (Listed ? ", listed" : ", list wrong");
  return Report;
}

TEST(MemoryLimit, CreateThatCannotHaveItsStorageKeepsTheWindow) {
  struct TCase {
    const char* What;
    const char* Count;
    size_t HeadroomMiB;
    const char* Expected;
  };
  // The largest count: 2 GiB of elements, refused. 40000000: the 160 MB array
  // fits, its list of about 156 MB would not fit beside it, and is not made.
  const TCase Cases[] = {
      {"array", "536870911", 256,
       "[Out of memory.] changed: | list right, held small, drawn small | then no box, 4 elements, listed"},
      {"list text", "40000000", 256,
       "no box changed: Edit2 ElementCount Elements | list right, held small, drawn small | "
       "then no box, 4 elements, listed"}};
  for (const TCase& C : Cases) {
    // Forked before the child opens the display.
    const std::string Report = RunInChild([&] { return CreateUnderLimit(C.Count, C.HeadroomMiB << 20); });
    EXPECT_EQ(Report, C.Expected) << C.What;
  }
}

// In the child: Edit2 holds Bytes of text, all selected, when the limit
// leaves Headroom; then each of a copy, a cut and a typed key, and a redo
// of the text's removal.
std::string EditUnderLimit(size_t Bytes, size_t Headroom) {
  Application->Initialize();
  TBoxRecorder Seen;
  std::unique_ptr<TForm1> Form = CreateShownForm();
  TForm1& F = *Form;
  std::string Text;
  Text.reserve(Bytes);
  for (int I = 0; Text.size() < Bytes; ++I) Text += "  " + std::to_string(I % 100);
  F.Edit2->SetText(Text);
  SetEditHistoryBound(*F.Edit2, 2 * Bytes);  // so that the removal of all of it can be undone

  const size_t InUse = AddressSpaceInUse();
  rlimit Limit{InUse + Headroom, RLIM_INFINITY};
  if (InUse == 0 || setrlimit(RLIMIT_AS, &Limit) != 0) return "(no limit)";
  struct TEditKey {
    const char* What;
    int Key, State;
    const char* Text;
  };
  const TEditKey Keys[] = {{"copy", 'c', FL_CTRL, "\x03"}, {"cut", 'x', FL_CTRL, "\x18"}, {"type", '5', 0, "5"}};
  std::string Report;
  for (const TEditKey& K : Keys) {
    input::Click(*F.Edit2);  // the focus back from the last box
    input::Key(F, 'a', FL_CTRL, "\x01");
    if (K.Key == '5') input::Key(F, FL_End, 0, "");
    input::Key(F, K.Key, K.State, K.Text);
    Application->ProcessMessages();
    Report += std::string(K.What) + ": " + Boxes(Seen.Take());
    // The comparison needs a copy of the text: the limit is lifted for it.
    Limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &Limit);
    Report += F.Edit2->Text() == Text ? " kept; " : " changed; ";
    Limit.rlim_cur = InUse + Headroom;
    setrlimit(RLIMIT_AS, &Limit);
  }
  // Redoing that removal after its undo: the history must keep the text the
  // redo takes out, and cannot have its memory.
  Limit.rlim_cur = RLIM_INFINITY;
  setrlimit(RLIMIT_AS, &Limit);
  input::Click(*F.Edit2);
  input::Key(F, 'a', FL_CTRL, "\x01");
  input::Key(F, FL_Delete, 0, "");
  const bool Removed = F.Edit2->Text().empty();
  input::Key(F, 'z', FL_CTRL, "\x1a");
  const bool Back = F.Edit2->Text() == Text;
  Limit.rlim_cur = AddressSpaceInUse() + Headroom;
  setrlimit(RLIMIT_AS, &Limit);
  input::Key(F, 'z', FL_CTRL | FL_SHIFT, "\x1a");
  Application->ProcessMessages();
  Report += "redo: " + Boxes(Seen.Take());
  Limit.rlim_cur = RLIM_INFINITY;
  setrlimit(RLIMIT_AS, &Limit);
  Report += Removed && Back && F.Edit2->Text() == Text ? " kept; " : " changed; ";
  Limit.rlim_cur = InUse + Headroom;
  setrlimit(RLIMIT_AS, &Limit);
  // A small box still takes keys under the limit.
  input::Click(*F.Edit1);
  input::Type(F, "42");
  Report += "Edit1: " + F.Edit1->Text() + " " + Boxes(Seen.Take());
  return Report;
}

TEST(MemoryLimit, CopyCutAndTypingThatCannotHaveTheirMemoryKeepTheBox) {
  const std::string Report = RunInChild([] { return EditUnderLimit(64 << 20, 32 << 20); });
  EXPECT_EQ(Report,
            "copy: [Out of memory.] kept; cut: [Out of memory.] kept; type: [Out of memory.] kept; "
            "redo: [Out of memory.] kept; Edit1: 42 no box");
}

}  // namespace
