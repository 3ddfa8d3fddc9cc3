// The window's costs, measured on the real form (the same TForm1, handlers and
// form description as the program) inside an X display, each against its
// baseline in the same run:
//   kreiraj COUNT... : "kreiraj" click to list drawn, against a fill of the
//                      array alone (CreateElements) at the same count, and,
//                      up to --floor-limit, against an FLTK input of the same
//                      size given the list's text and redrawn
//   radi COUNT...    : each operation's "radi" click to result drawn; the
//                      sort's against a "kreiraj" click at the same count
//   literal COUNT    : the list built in the control element by element (read
//                      Edit2, append, write back), against our handler
//   listkey COUNT    : a key typed at the end of Edit2's list after "kreiraj"
//                      at COUNT, to drawn, against a key typed into Edit3 made
//                      an empty list box (the same window), and for reference
//                      into an empty list box and an empty FLTK input in a
//                      window of their own
//   peak COUNT       : "kreiraj", then the four operations: peak resident
//                      memory against the array's bytes
// Options: --reps N (repetitions, the median is reported), --sort-limit N (the
// largest count that radi sorts; all by default), --floor-limit N (the largest
// count kreiraj measures the input's floor at; 10^8 by default: the floor
// makes the list's text whole). Prints one JSON object; error boxes that open
// are closed and listed in it.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
// Xlib names mouse buttons with macros that clash with the form's fields.
#undef Button1
#undef Button2
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ProcStatus.h"
#include "numbers/Numbers.h"
#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "platform/forms/fltk/ListInput.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "window/ListViews.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Draws everything that is damaged and waits until the X server has done it.
void Drawn() {
  Fl::flush();
  XSync(fl_display, False);
}

// Lets the display deliver what it has (expose events after a show) and draws.
void Settle() {
  for (int I = 0; I < 5; ++I) {
    Fl::check();
    Drawn();
  }
}

double TimeMs(const std::function<void()>& Work) {
  const Clock::time_point T0 = Clock::now();
  Work();
  return std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const size_t N = V.size();
  return N == 0 ? 0 : (N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2);
}


Fl_Widget* Widget(TControl* Control) { return static_cast<Fl_Widget*>(Control->Handle()); }

// The list box behind Edit2 or Edit3.
forms::TListInput& ListBox(TControl* Edit) {
  auto* Box = dynamic_cast<forms::TListInput*>(Widget(Edit));
  if (Box == nullptr) throw Exception("not a list box");
  return *Box;
}

// The length of a list box's text, read without a copy of it.
int64_t TextSize(TControl* Edit) { return static_cast<int64_t>(ListBox(Edit).Length()); }

// What a list box holds of its own (its pieces and added text).
int64_t HeldBytes(TControl* Edit) { return static_cast<int64_t>(ListBox(Edit).Content().Table().MemoryBytes()); }

// The length of " " + ListText(Elements), counted without making the text.
int64_t ListBytes() {
  int64_t Bytes = 1;
  for (int32_t V : Elements) Bytes += 2 + (V >= 100 ? 3 : V >= 10 ? 2 : 1);
  return Bytes;
}

// The toolkit floor: a bare FLTK input with Edit2's size, box and font in a
// window of its own.
class TFloor {
 public:
  explicit TFloor(Fl_Widget* Like) : Window_(Like->w() + 20, Like->h() + 20, "floor") {
    Input_ = new Fl_Input(10, 10, Like->w(), Like->h());
    Input_->maximum_size(INT32_MAX);
    Input_->box(Like->box());
    Input_->color(Like->color());
    if (auto* In = dynamic_cast<Fl_Input_*>(Like)) {
      Input_->textfont(In->textfont());
      Input_->textsize(In->textsize());
    } else if (auto* Box = dynamic_cast<forms::TListInput*>(Like)) {
      Input_->textfont(Box->textfont());
      Input_->textsize(Box->textsize());
    }
    Window_.end();
    Window_.show();
    Settle();
  }
  // The text given to the input and drawn: the toolkit's cheapest way (no
  // copy), or with the ordinary copying value().
  double Show(const std::string& Text, bool Copy = false) {
    Input_->static_value("");
    Drawn();
    return TimeMs([&] {
      if (Copy) Input_->value(Text.data(), static_cast<int>(Text.size()));
      else Input_->static_value(Text.data(), static_cast<int>(Text.size()));
      Drawn();
    });
  }
  void Clear() {
    Input_->static_value("");
    Drawn();
  }

 private:
  Fl_Window Window_;
  Fl_Input* Input_;
};

void ShowForm() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Form1->Show();
  Settle();
}

struct TClick {
  double Ms = 0;         // click to list drawn
  double HandlerMs = 0;  // of which the handler, before the redraw
};

TClick ClickKreiraj(int64_t Count) {
  Form1->Edit1->SetText(IntToStr(Count));
  Drawn();
  TClick C;
  C.Ms = TimeMs([&C] {
    C.HandlerMs = TimeMs([] { Form1->Button1->Click(); });
    Drawn();
  });
  return C;
}

// The array alone filled at Count, as "kreiraj" fills it before it shows the
// list: the baseline of the click.
double FillMs(int64_t Count) {
  const std::string Text = IntToStr(Count);
  return TimeMs([&] { CreateElements(Text); });
}

// Per count: our click, the fill alone and (up to FloorLimit) the toolkit's
// floor, alternating, so that all see the same machine; the first click of a
// count is kept apart too, since it is the one whose storage is new to the
// process.
json Kreiraj(const std::vector<int64_t>& Counts, int Reps, int64_t FloorLimit) {
  json Rows = json::array();
  // The floor's window is made after the form's first list box exists, so
  // that it takes the box's font.
  ClickKreiraj(1);
  TFloor Floor(Widget(Form1->Edit2));
  for (int64_t Count : Counts) {
    // The largest count takes seconds a click: fewer repetitions, but enough
    // that the median is not a click that took new storage.
    const int R = Count >= 100000000 ? std::max(3, (Reps + 1) / 2) : Reps;
    const bool WithFloor = Count <= FloorLimit;
    std::vector<double> Ours, Handler, Fill, Toolkit, ToolkitCopy, Ratios, FillRatios;
    int64_t Held = 0, DrawnBytes = 0;
    for (int I = 0; I < R; ++I) {
      const TClick C = ClickKreiraj(Count);
      Ours.push_back(C.Ms);
      Handler.push_back(C.HandlerMs);
      if (TextSize(Form1->Edit2) != ListBytes()) throw Exception("list incomplete");
      Held = std::max(Held, HeldBytes(Form1->Edit2));
      DrawnBytes = std::max<int64_t>(DrawnBytes, static_cast<int64_t>(ListBox(Form1->Edit2).DrawnBytes()));
      if (WithFloor) {
        const std::string Text = Form1->Edit2->Text();
        Toolkit.push_back(Floor.Show(Text));
        ToolkitCopy.push_back(Floor.Show(Text, true));
        Floor.Clear();
        Ratios.push_back(Ours.back() / Toolkit.back());
      }
      // The fill replaces the array, not Edit2's list (a view of its own).
      Fill.push_back(FillMs(Count));
      FillRatios.push_back(Ours.back() / Fill.back());
    }
    json Row = {{"count", Count},
                {"reps", R},
                {"ours_ms", Median(Ours)},
                {"handler_ms", Median(Handler)},
                {"fill_ms", Median(Fill)},
                {"fill_ratio", Median(FillRatios)},
                {"first_ours_ms", Ours.front()},
                {"first_fill_ms", Fill.front()},
                {"text_bytes", ListBytes()},
                {"held_bytes", Held},
                {"drawn_bytes", DrawnBytes}};
    if (WithFloor) {
      Row["floor_ms"] = Median(Toolkit);
      Row["floor_copy_ms"] = Median(ToolkitCopy);
      Row["ratio"] = Median(Ratios);
      Row["first_floor_ms"] = Toolkit.front();
    }
    Rows.push_back(Row);
  }
  Form1->Edit1->SetText("0");
  Form1->Button1->Click();
  Drawn();
  return Rows;
}

// Each operation's click to result drawn. The sort's every repetition gets a
// freshly drawn array (by a "kreiraj" click, itself timed: the baseline that
// the sort's click is compared with, at the same count, in turn with it).
json Radi(const std::vector<int64_t>& Counts, int Reps, int64_t SortLimit) {
  json Rows = json::array();
  for (int64_t Count : Counts) {
    json Row = {{"count", Count}};
    for (int Item = 0; Item < 4; ++Item) {
      if (Item == 0 && Count > SortLimit) continue;
      std::vector<double> Times, Kreiraj, Ratios;
      bool Sorted = true;
      for (int I = 0; I < Reps; ++I) {
        if (I == 0 || Item == 0) Kreiraj.push_back(ClickKreiraj(Count).Ms);
        Form1->RadioGroup1->SetItemIndex(Item);
        Drawn();
        Times.push_back(TimeMs([] {
          Form1->Button2->Click();
          Drawn();
        }));
        if (Item == 0) {
          Ratios.push_back(Times.back() / Kreiraj.back());
          Sorted = Sorted && std::is_sorted(Elements.begin(), Elements.end(), std::greater<>()) &&
                   TextSize(Form1->Edit3) + 1 == TextSize(Form1->Edit2);
        }
      }
      Row["item" + std::to_string(Item) + "_ms"] = Median(Times);
      if (Item == 0) {
        Row["item0_kreiraj_ms"] = Median(Kreiraj);
        Row["item0_ratio"] = Median(Ratios);
        Row["item0_sorted"] = Sorted;
      }
    }
    Rows.push_back(Row);
  }
  Form1->Edit3->SetText("");
  Form1->Edit1->SetText("0");
  Form1->Button1->Click();
  Drawn();
  return Rows;
}

// The list built by the literal steps: Edit2 is read, appended to and written
// back once per element.
void LiteralKreiraj() {
  CreateElements(Form1->Edit1->Text());
  Form1->Edit2->SetText(" ");
  for (int32_t V : Elements) {
    std::string Text = Form1->Edit2->Text();
    Text += "  ";
    Text += IntToStr(V);
    Form1->Edit2->SetText(std::move(Text));
  }
}

json Literal(int64_t Count, int Reps) {
  std::vector<double> Ours, Steps;
  for (int I = 0; I < Reps; ++I) {
    Ours.push_back(ClickKreiraj(Count).Ms);
    Steps.push_back(TimeMs([] {
      LiteralKreiraj();
      Drawn();
    }));
    if (static_cast<int64_t>(Form1->Edit2->Text().size()) != ListBytes())
      throw Exception("literal list text incomplete");
  }
  return {{"count", Count}, {"reps", Reps}, {"ours_ms", Median(Ours)}, {"literal_ms", Median(Steps)}};
}

// "kreiraj", then the four operations, the sort first: the peak against the
// array (the two lists, Edit2's and Edit3's from the sort, are views that
// hold no text).
json Peak(int64_t Count) {
  const long Before = StatusKiB("self", "VmHWM");
  const double KreirajMs = ClickKreiraj(Count).Ms;
  const bool Created = Elements.Length() == Count;
  const long AfterKreiraj = StatusKiB("self", "VmHWM");
  json Ops = json::object();
  for (int Item = 0; Item <= 3; ++Item) {
    Form1->RadioGroup1->SetItemIndex(Item);
    Ops["item" + std::to_string(Item) + "_ms"] = TimeMs([] {
      Form1->Button2->Click();
      Drawn();
    });
  }
  const long After = StatusKiB("self", "VmHWM");
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  const int64_t ArrayBytes = static_cast<int64_t>(Elements.Length()) * 4;
  const bool Sorted = std::is_sorted(Elements.begin(), Elements.end(), std::greater<>()) &&
                      TextSize(Form1->Edit3) + 1 == TextSize(Form1->Edit2);
  return {{"count", Count},
          {"created", Created},
          {"sorted", Created && Sorted},
          {"kreiraj_ms", KreirajMs},
          {"ops", Ops},
          {"results", {Form1->Edit4->Text(), Form1->Edit5->Text(), Form1->Edit6->Text()}},
          {"hwm_kib_before", Before},
          {"hwm_kib_after_kreiraj", AfterKreiraj},
          {"hwm_kib", After},
          {"ru_maxrss_kib", Usage.ru_maxrss},
          {"array_bytes", ArrayBytes},
          {"text_bytes", Created ? TextSize(Form1->Edit2) : 0},
          {"sorted_text_bytes", Created ? TextSize(Form1->Edit3) : 0},
          {"held_bytes", Created ? HeldBytes(Form1->Edit2) + HeldBytes(Form1->Edit3) : 0}};
}

// One key, '7', as the X event loop hands it to the focused widget, to drawn.
double KeyMs(Fl_Widget& Box) {
  static char Seven[] = "7";
  return TimeMs([&] {
    Fl::e_keysym = '7';
    Fl::e_state = 0;
    Fl::e_text = Seven;
    Fl::e_length = 1;
    Box.handle(FL_KEYBOARD);
    Drawn();
  });
}

json ListKey(int64_t Count, int Reps) {
  // Edit2 as "kreiraj" leaves it, the caret at the end of its list.
  const double KreirajMs = ClickKreiraj(Count).Ms;
  forms::TListInput& List = ListBox(Form1->Edit2);
  if (static_cast<int64_t>(List.Length()) != ListBytes()) throw Exception("list incomplete");
  Fl_Widget* Like = &List;
  Fl_Window Window(Like->w() + 20, 2 * Like->h() + 30, "list key");
  auto* Empty = new forms::TListInput();
  Empty->resize(10, 10, Like->w(), Like->h());
  Empty->textfont(List.textfont());
  Empty->textsize(List.textsize());
  auto* Input = new Fl_Input(10, Like->h() + 20, Like->w(), Like->h());
  Input->textfont(List.textfont());
  Input->textsize(List.textsize());
  Window.end();
  Window.show();
  Settle();
  List.Select(List.Length(), List.Length());
  Empty->SetText("");
  // The same box empty in the same window: Edit3 made an empty list box.
  Form1->Edit3->SetList(SortedListView({}));
  forms::TListInput& FormEmpty = ListBox(Form1->Edit3);
  Settle();
  std::vector<double> InList, InEmpty, InInput, InForm;
  // The focus moved and its redraws (of the box losing it too) done before
  // each key, so that each time is the key's alone.
  auto Focus = [](Fl_Widget* W) {
    Fl::focus(W);
    Drawn();
  };
  for (int R = 0; R < Reps; ++R) {
    Focus(&List);
    InList.push_back(KeyMs(List));
    Focus(Empty);
    InEmpty.push_back(KeyMs(*Empty));
    Focus(Input);
    InInput.push_back(KeyMs(*Input));
    Focus(&FormEmpty);
    InForm.push_back(KeyMs(FormEmpty));
    if (Empty->Length() > 40) Empty->SetText(""), Input->value(""), FormEmpty.SetText("");
  }
  const bool Typed = static_cast<int64_t>(List.Length()) == ListBytes() + Reps;
  return {{"count", Count},
          {"kreiraj_ms", KreirajMs},
          {"list_bytes", List.Length()},
          {"typed", Typed},
          {"key_in_list_ms", Median(InList)},
          {"key_in_empty_list_box_ms", Median(InEmpty)},
          {"key_in_empty_input_ms", Median(InInput)},
          {"key_in_empty_form_box_ms", Median(InForm)},
          {"drawn_bytes", List.DrawnBytes()},
          {"held_bytes", List.Content().Table().MemoryBytes()}};
}

std::vector<int64_t> Counts(int argc, char** argv, int& Arg) {
  std::vector<int64_t> Out;
  for (; Arg < argc && argv[Arg][0] != '-'; ++Arg) Out.push_back(StrToInt(argv[Arg]));
  return Out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: niz_bench_window kreiraj|radi|literal|peak|listkey COUNT... [--reps N] [--sort-limit N] "
               "[--floor-limit N]\n", stderr);
    return 2;
  }
  const std::string Mode = argv[1];
  int Arg = 2;
  const std::vector<int64_t> List = Counts(argc, argv, Arg);
  int Reps = 5;
  int64_t SortLimit = INT64_MAX, FloorLimit = 100000000;
  for (; Arg + 1 < argc; Arg += 2) {
    const std::string_view A = argv[Arg];
    if (A == "--reps") Reps = StrToInt(argv[Arg + 1]);
    if (A == "--sort-limit") SortLimit = StrToInt(argv[Arg + 1]);
    if (A == "--floor-limit") FloorLimit = StrToInt(argv[Arg + 1]);
  }
  // An error box would wait for a person: it is noted and closed.
  std::vector<std::string> Errors;
  SetErrorBoxWatcher([&Errors](TErrorBoxView& Box) {
    Errors.push_back(Box.Text());
    Box.Close();
  });
  try {
    ShowForm();
    json Out = {{"mode", Mode}};
    if (Mode == "kreiraj") Out["rows"] = Kreiraj(List, Reps, FloorLimit);
    else if (Mode == "radi") Out["rows"] = Radi(List, Reps, SortLimit);
    else if (Mode == "literal") Out["row"] = Literal(List.at(0), Reps);
    else if (Mode == "peak") Out["row"] = Peak(List.at(0));
    else if (Mode == "listkey") Out["row"] = ListKey(List.at(0), Reps);
    else throw Exception("unknown mode " + Mode);
    Out["errors"] = Errors;
    const std::string Text = Out.dump(1) + "\n";
    std::fputs(Text.c_str(), stdout);
  } catch (const std::exception& E) {
    std::fputs(E.what(), stderr);
    std::fputs("\n", stderr);
    return 1;
  }
  return 0;
}
