// The form library drawn with FLTK. Everything FLTK stays in this file.
#include "platform/forms/Forms.h"
#include "platform/forms/Accessibility.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/MemoryManager.h"

namespace {

// Implements the form library's controls, form loader, error box and application loop over FLTK
// widgets. A control stores its geometry, colour and font as designed, and its Apply methods push
// them into the widget behind Handle_, scaled where they are sizes, so a change of density just
// applies them again. LoadDescription turns a JSON text into controls owned by the form and binds
// handlers and fields by name. The application then shows the main form and runs the event loop;
// button handlers called from it go through Guarded, which sends their exceptions to a modal error
// box.
Fl_Widget* WidgetOf(const TControl* Control) { return static_cast<Fl_Widget*>(Control->Handle()); }

// The widget constructors of FLTK add themselves to the group being built;
// controls are placed by the loader instead.
template <class W, class... Args>
W* MakeWidget(Args&&... A) {
  Fl_Group* Saved = Fl_Group::current();
  Fl_Group::current(nullptr);
  auto* Widget = new W(std::forward<Args>(A)...);
  Fl_Group::current(Saved);
  return Widget;
}

// TColor holds red in the lowest byte, then green and blue, so 0x0000FF is red. The three system
// colours named here follow FLTK's own scheme, and another value with bits set in its top byte
// becomes the foreground colour.
Fl_Color ToFlColor(TColor Color) {
  if (Color == clBtnFace) return FL_BACKGROUND_COLOR;
  if (Color == clWindow) return FL_BACKGROUND2_COLOR;
  if (Color == clWindowText) return FL_FOREGROUND_COLOR;
  const auto Bits = static_cast<uint32_t>(Color);
  if ((Bits & 0xFF000000u) != 0) return FL_FOREGROUND_COLOR;  // other system colours
  return fl_rgb_color(static_cast<uchar>(Bits & 0xFF), static_cast<uchar>((Bits >> 8) & 0xFF),
                      static_cast<uchar>((Bits >> 16) & 0xFF));
}

// A font asked for by name; the font system substitutes the nearest it has.
Fl_Font FontFor(const TFont& Font) {
  // A pair of style and name is registered once and keeps its number for the life of the program.
  // Numbers run from FL_FREE_FONT upwards by the size of the table, so an entry must not be
  // erased. std::map also keeps its nodes in place, and the pointer given to FLTK stays valid as
  // the table grows.
  static std::map<std::string, Fl_Font> Registered;
  // FLTK reads the first character of a font name as its style.
  const char Style = Font.Bold ? (Font.Italic ? 'P' : 'B') : (Font.Italic ? 'I' : ' ');
  std::string Key = Style + Font.Name;
  // The platform's sans-serif faces are asked for with the metric-alike
  // family next, so that texts keep the widths they were laid out for.
  static const char* const SansFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg",
                                          "MS Shell Dlg 2", "Tahoma", "Arial"};
  if (std::find(std::begin(SansFaces), std::end(SansFaces), Font.Name) != std::end(SansFaces))
    Key += ",Liberation Sans,Arimo,sans-serif";
  auto It = Registered.find(Key);
  if (It != Registered.end()) return It->second;
  const auto Index = static_cast<Fl_Font>(FL_FREE_FONT + Registered.size());
  It = Registered.emplace(std::move(Key), Index).first;
  // The table keeps the name alive: FLTK keeps only the pointer.
  Fl::set_font(Index, It->first.c_str());
  return Index;
}

int ScreenDensity() {
  float H = 0, V = 0;
  Fl::screen_dpi(H, V, 0);
  const int Ppi = static_cast<int>(std::lround(H));
  return Ppi >= 24 && Ppi <= 2400 ? Ppi : 96;
}

int MulDivRound(int Value, int Num, int Den) {
  // Half of Den is added to the magnitude before the division: 75 scaled by 120 / 96 is (9000 +
  // 48) / 96 = 94, and -75 gives -94. The product is formed in long long, so it cannot overflow,
  // and Den must be positive.
  const long long P = static_cast<long long>(Value) * Num;
  const long long Q = P >= 0 ? (P + Den / 2) / Den : -((-P + Den / 2) / Den);
  return static_cast<int>(std::clamp<long long>(Q, INT_MIN, INT_MAX));
}

// Catches whatever a handler let out so that nothing unwinds through FLTK.
template <class F>
void Guarded(TObject* Sender, F&& Body) noexcept {
  try {
    Body();
  } catch (...) {
    // HandleException rethrows the exception in flight, so it has to be called inside the catch
    // block.
    Application->HandleException(Sender);
  }
}

// ---- the application icon ----

// The strings of an XPM text, in order: what FLTK's pixmap reader takes.
std::vector<std::string> XpmLines(std::string_view Text) {
  std::vector<std::string> Lines;
  size_t I = 0;
  while (I < Text.size()) {
    // Comments are skipped first, so a quote inside one starts no string. A string without its
    // closing quote ends the reading, and the lines found so far are returned.
    if (Text.compare(I, 2, "/*") == 0) {
      const size_t End = Text.find("*/", I + 2);
      I = End == std::string_view::npos ? Text.size() : End + 2;
    } else if (Text[I] == '"') {
      const size_t End = Text.find('"', I + 1);
      if (End == std::string_view::npos) break;
      Lines.emplace_back(Text.substr(I + 1, End - I - 1));
      I = End + 1;
    } else {
      ++I;
    }
  }
  return Lines;
}

void InstallIcon() {
  std::vector<std::string> Lines = XpmLines(FindResource("MAINICON"));
  std::vector<const char*> Pointers;
  for (const auto& L : Lines) Pointers.push_back(L.c_str());
  Fl_Pixmap Pixmap(Pointers.data());
  if (Pixmap.w() <= 0 || Pixmap.h() <= 0) return;
  // Static storage keeps the images and the list alive after the call, since FLTK is handed
  // pointers to them; the pixmap itself is a local and is converted to RGB first.
  static Fl_RGB_Image Full(&Pixmap, FL_BACKGROUND_COLOR);
  // Window managers pick the size they draw; give them the common ones.
  static std::vector<std::unique_ptr<Fl_Image>> Copies;
  static std::vector<const Fl_RGB_Image*> Icons;
  for (int Size : {16, 32, 48}) {
    Copies.emplace_back(Full.copy(Size, Size));
    Icons.push_back(static_cast<const Fl_RGB_Image*>(Copies.back().get()));
  }
  Icons.push_back(&Full);
  Fl_Window::default_icons(Icons.data(), static_cast<int>(Icons.size()));
}

// ---- UTF-8 ----

size_t Utf8Length(std::string_view S, size_t I) {
  const auto C = static_cast<unsigned char>(S[I]);
  // The lead byte gives the length: 0xC3 announces 2, 0xE2 announces 3. A stray continuation byte,
  // a sequence cut short by the end or one with a wrong byte inside yields 1, so a result of 1 on
  // a byte of 0x80 or more means no character, which WrapText and TitleFromExecutable test for.
  size_t N = C < 0x80 ? 1 : (C >> 5) == 0x6 ? 2 : (C >> 4) == 0xE ? 3 : (C >> 3) == 0x1E ? 4 : 1;
  if (I + N > S.size()) return 1;
  for (size_t K = 1; K < N; ++K)
    if ((static_cast<unsigned char>(S[I + K]) & 0xC0) != 0x80) return 1;
  return N;
}

uint32_t Utf8Decode(std::string_view S, size_t I, size_t N) {
  const auto C = static_cast<unsigned char>(S[I]);
  if (N == 1) return C;
  // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C3 A9
  // gives 3, then 3 << 6 | 0x29 = 0xE9. N must come from Utf8Length, which has checked the bytes
  // read here.
  uint32_t Cp = C & (0x7F >> N);
  for (size_t K = 1; K < N; ++K) Cp = (Cp << 6) | (static_cast<unsigned char>(S[I + K]) & 0x3F);
  return Cp;
}

void Utf8Append(std::string& Out, uint32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

// Lower case for the Latin, Greek and Cyrillic letters a file name may hold.
uint32_t LowerCase(uint32_t C) {
  if (C >= 'A' && C <= 'Z') return C + 32;
  if ((C >= 0xC0 && C <= 0xDE && C != 0xD7)) return C + 32;
  // In these ranges capital and small letters alternate, so the small one is the next code.
  // Capitals are even up to 0x137 and odd from 0x139, and the parity turns again at 0x14A and
  // 0x179, hence the separate ranges. 0x130 is left out because its small form is not its
  // neighbour.
  if (C >= 0x100 && C <= 0x137 && C != 0x130 && C % 2 == 0) return C + 1;
  if (C >= 0x139 && C <= 0x148 && C % 2 == 1) return C + 1;
  if (C >= 0x14A && C <= 0x177 && C % 2 == 0) return C + 1;
  if (C == 0x178) return 0xFF;
  if (C >= 0x179 && C <= 0x17E && C % 2 == 1) return C + 1;
  if (C >= 0x391 && C <= 0x3AB && C != 0x3A2) return C + 32;
  if (C >= 0x400 && C <= 0x40F) return C + 80;
  if (C >= 0x410 && C <= 0x42F) return C + 32;
  return C;
}

}  // namespace

// ---- components ----

TComponent::TComponent(TComponent* Owner) : Owner_(Owner) {
  // The owner's list holds the component by unique_ptr, so the owner deletes it. One created with
  // no owner belongs to its creator.
  if (Owner_ != nullptr) Owner_->Owned_.emplace_back(this);
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() noexcept {
  // Newest first, so a component goes before those created ahead of it. The entry leaves the list
  // before the destructor runs, at the end of the loop body.
  while (!Owned_.empty()) {
    std::unique_ptr<TComponent> Last = std::move(Owned_.back());
    Owned_.pop_back();
  }
}

TControl::~TControl() {
  // Accessibility is told while the control still has its widget. The widget is then taken out of
  // its parent before it is deleted, so the group does not keep a pointer to it.
  Accessibility::ControlGone(*this);
  if (Fl_Widget* W = WidgetOf(this)) {
    if (W->parent() != nullptr) W->parent()->remove(W);
    delete W;
  }
}

void TControl::SetBounds(int L, int T, int W, int H) {
  Left_ = L, Top_ = T, Width_ = W, Height_ = H;
  ApplyBounds();
}
void TControl::ApplyBounds() {
  if (Fl_Widget* W = WidgetOf(this)) W->resize(Scaled(Left_), Scaled(Top_), Scaled(Width_), Scaled(Height_));
}

void TControl::SetColor(TColor Value) {
  Color_ = Value;
  ApplyColor();
}
void TControl::ApplyColor() {
  if (Fl_Widget* W = WidgetOf(this)) {
    W->color(ToFlColor(Color_));
    W->redraw();
  }
}

void TControl::SetFont(const TFont& Value) {
  Font_ = Value;
  ApplyFont();
}
void TControl::ApplyFont() {
  if (Fl_Widget* W = WidgetOf(this)) {
    W->labelfont(FontFor(Font_));
    // The sign of the height is dropped and the size kept at 1 or more: -11 designed at 96 and
    // shown at 120 gives 11 * 120 / 96 = 13.75, so 14.
    W->labelsize(std::max(1, Scaled(std::abs(Font_.Height))));
    W->labelcolor(ToFlColor(Font_.Color));
    W->redraw();
  }
}

void TControl::SetTabOrder(int Value) { TabOrder_ = Value; }

std::string TControl::Caption() const { return Caption_; }
void TControl::SetCaption(std::string_view Value) {
  Caption_ = std::string(Value);
  if (Fl_Widget* W = WidgetOf(this)) {
    W->copy_label(Caption_.c_str());
    W->redraw();
  }
}

void TControl::SetDensity(int ScreenPixelsPerInch, int DesignPixelsPerInch) {
  // Both densities stay above zero, which Scaled relies on because it divides by DesignPpi_. The
  // bounds and the font are then applied again from the stored design values, so repeated changes
  // do not add up rounding errors.
  ScreenPpi_ = ScreenPixelsPerInch > 0 ? ScreenPixelsPerInch : 96;
  DesignPpi_ = DesignPixelsPerInch > 0 ? DesignPixelsPerInch : 96;
  ApplyBounds();
  ApplyFont();
}
int TControl::Scaled(int DesignPixels) const noexcept {
  return MulDivRound(DesignPixels, ScreenPpi_, DesignPpi_);
}

// ---- TLabel ----

TLabel::TLabel(TComponent* Owner) : TControl(Owner) {
  auto* Box = MakeWidget<Fl_Box>(0, 0, 0, 0);
  Box->box(FL_NO_BOX);
  Box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  Handle_ = Box;
  ParentColor_ = true;
  ApplyFont();
}

// ---- TEdit ----

// The widget that a requested paste is for: FLTK's own record of it, exported by
// the library but not declared in its headers.
extern Fl_Widget* fl_selection_requestor;

namespace {

// FLTK 1.3's reader of the incremental (INCR) transfer, which other programs use
// for large clipboard texts, writes through a null buffer when the sender
// announces the size, and the program crashes. Such a paste is read here,
// before FLTK sees it, and given to its widget as FLTK would.
struct TIncrTransfer {
  ::Window Window;
  Atom Property;
};

Bool IsNextChunk(Display*, XEvent* E, XPointer Arg) {
  // XCheckIfEvent passes over the events that this turns down and leaves them queued, so FLTK
  // still gets them in order after the paste.
  const auto* T = reinterpret_cast<const TIncrTransfer*>(Arg);
  return static_cast<Bool>(E->type == PropertyNotify && E->xproperty.window == T->Window &&
                           E->xproperty.atom == T->Property && E->xproperty.state == PropertyNewValue);
}

// Waits for the sender's next chunk; false after five seconds of silence.
bool WaitForChunk(TIncrTransfer& T) {
  // The deadline starts anew for each chunk, so a slow but steady transfer may take longer than
  // five seconds in total. The poll returns after 20 ms at the latest, so that the clock is looked
  // at again.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  XEvent E;
  while (XCheckIfEvent(fl_display, &E, IsNextChunk, reinterpret_cast<XPointer>(&T)) == False) {
    if (std::chrono::steady_clock::now() > Deadline) return false;
    pollfd P{ConnectionNumber(fl_display), POLLIN, 0};
    poll(&P, 1, 20);
  }
  return true;
}

int ReadIncrementalPaste(void* Event, void*) {
  const XEvent& E = *static_cast<const XEvent*>(Event);
  // Runs ahead of FLTK's own handling of X events. A return of 0 leaves the event to FLTK, and 1
  // takes it, which happens for text sent with the INCR protocol.
  if (E.type != SelectionNotify || E.xselection.property == None || fl_selection_requestor == nullptr) return 0;
  static const Atom Incr = XInternAtom(fl_display, "INCR", False);
  static const Atom Utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
  if (E.xselection.target != Utf8 && E.xselection.target != XA_STRING) return 0;  // not text
  TIncrTransfer T{E.xselection.requestor, E.xselection.property};
  auto Get = [&T](long Length, Bool Delete, Atom& Type, int& Format, std::string* Out) {
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    const bool Got = XGetWindowProperty(fl_display, T.Window, T.Property, 0, Length, Delete, AnyPropertyType,
                                        &Type, &Format, &Count, &After, &Data) == Success;
    // The guard frees the buffer Xlib allocated even when append throws for lack of memory.
    std::unique_ptr<unsigned char, int (*)(void*)> Held(Data, XFree);
    if (Got && Out != nullptr && Format == 8) Out->append(reinterpret_cast<const char*>(Data), Count);
    return Got ? Count : 0;
  };
  Atom Type = None;
  int Format = 0;
  // A length of 0 fetches just the type and leaves the property where it is, so that FLTK can
  // still read an ordinary transfer.
  Get(0, False, Type, Format, nullptr);
  if (Type != Incr) return 0;  // an ordinary transfer: FLTK reads it

  std::string Text;
  bool Complete = false;
  Guarded(nullptr, [&] {
    XDeleteProperty(fl_display, T.Window, T.Property);  // asks for the first chunk
    XFlush(fl_display);
    while (WaitForChunk(T)) {
      const size_t Before = Text.size();
      // Reading with Delete set removes the property, and that tells the sender to store the next
      // chunk there. In this protocol the sender marks the end of the text with a chunk of length
      // 0.
      const unsigned long Count = Get(0x1FFFFFFF, True, Type, Format, &Text);
      XFlush(fl_display);
      if (Count == 0) {
        Complete = true;
        break;
      }
      if (Format != 8 || Text.size() == Before) break;
    }
    if (Complete && E.xselection.target == XA_STRING) {  // Latin-1
      std::string Utf8Text;
      for (const char C : Text) Utf8Append(Utf8Text, static_cast<unsigned char>(C));
      Text.swap(Utf8Text);
    }
    if (Text.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  });
  // A transfer that broke off is dropped rather than pasted in part.
  if (!Complete || Text.size() > static_cast<size_t>(INT_MAX)) return 1;
  // FLTK's event fields are lent a pointer to the local text just for the call of handle. They are
  // reset afterwards, because the text is freed on return.
  Fl::e_text = Text.data();
  Fl::e_length = static_cast<int>(Text.size());
  Fl::e_clipboard_type = Fl::clipboard_plain_text;
  fl_selection_requestor->handle(FL_PASTE);
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  return 1;
}

}  // namespace

// A single-line input without FLTK's length cap, whose paste keeps the text
// exactly, and which gives back the caller's text once it holds its own copy.
class TEditWidget : public Fl_Input {
 public:
  TEditWidget(TEdit* Owner) : Fl_Input(0, 0, 0, 0), Owner_(Owner) {
    // The static initializer installs the paste reader once, with the first edit box created,
    // however many follow.
    static const bool LargePastesRead = (Fl::add_system_handler(ReadIncrementalPaste, nullptr), true);
    (void)LargePastesRead;
    maximum_size(INT_MAX);
    when(FL_WHEN_NEVER);
  }
  int handle(int Event) override {
    if (Event == FL_PASTE && !readonly()) {
      // FLTK's own paste drops trailing white space from single-line inputs.
      const int Length = Fl::event_length();
      Accessibility::EditChanging(*Owner_, false);
      // Replaces the selection, or inserts at the caret when the two positions are equal. The text
      // is passed with its length, so a zero byte inside it does not end it.
      const int Done = replace(position(), mark(), Fl::event_text(), Length);
      ReleaseHeld();
      Accessibility::EditChanged(*Owner_, false);
      return Done;
    }
    // The accessibility layer hears of every change that an event can make.
    const bool MayEdit = Event == FL_KEYBOARD || Event == FL_SHORTCUT || Event == FL_PUSH || Event == FL_DRAG ||
                         Event == FL_RELEASE || Event == FL_DND_RELEASE;
    if (MayEdit) Accessibility::EditChanging(*Owner_, false);
    const int Done = Fl_Input::handle(Event);
    ReleaseHeld();
    if (MayEdit) Accessibility::EditChanged(*Owner_, false);
    return Done;
  }
  void ReleaseHeld() noexcept {
    // SetText leaves the widget pointing straight into Held_. A different pointer in value() means
    // that the widget has its own buffer by now, and Held_ can go; swapping with an empty string
    // frees its memory, which clear() would keep. Without the comparison, the widget could be left
    // reading freed memory.
    if (!Owner_->Held_.empty() && value() != Owner_->Held_.data()) std::string().swap(Owner_->Held_);
  }

 private:
  TEdit* Owner_;
};

TEdit::TEdit(TComponent* Owner) : TControl(Owner) {
  auto* Input = MakeWidget<TEditWidget>(this);
  Input->box(FL_DOWN_BOX);
  Handle_ = Input;
  Color_ = clWindow;
  ApplyColor();
  ApplyFont();
}

std::string TEdit::Text() const {
  auto* Input = static_cast<TEditWidget*>(Handle_);
  return std::string(Input->value(), static_cast<size_t>(Input->size()));
}

void TEdit::SetText(std::string Value) {
  // FLTK counts text lengths in int, so a longer string is refused before anything changes.
  if (Value.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  auto* Input = static_cast<TEditWidget*>(Handle_);
  Accessibility::EditChanging(*this, true);
  // The box shows the string itself; FLTK copies it only when it is edited.
  Held_ = std::move(Value);
  Input->static_value(Held_.data(), static_cast<int>(Held_.size()));
  Input->position(0, 0);
  Input->redraw();
  Accessibility::EditChanged(*this, true);
}

void Accessibility::ReplaceEditText(TEdit& Edit, int From, int To, std::string_view Text) {
  if (Text.size() > static_cast<size_t>(INT_MAX)) throw EOutOfMemory();
  auto* Input = static_cast<TEditWidget*>(Edit.Handle());
  EditChanging(Edit, false);
  Input->replace(From, To, Text.data(), static_cast<int>(Text.size()));
  Input->ReleaseHeld();
  EditChanged(Edit, false);
}

void TEdit::ApplyFont() {
  TControl::ApplyFont();
  auto* Input = static_cast<TEditWidget*>(Handle_);
  // The base method has just worked out the font, size and colour for the label. An input draws
  // its text with separate settings, so they are copied across; copied before that call, they
  // would be the old ones.
  Input->textfont(Input->labelfont());
  Input->textsize(Input->labelsize());
  Input->textcolor(Input->labelcolor());
}

// ---- TButton ----

namespace {
void ButtonCallback(Fl_Widget*, void* Data) { static_cast<TButton*>(Data)->Click(); }
}  // namespace

TButton::TButton(TComponent* Owner) : TControl(Owner) {
  auto* Button = MakeWidget<Fl_Button>(0, 0, 0, 0);
  Button->callback(ButtonCallback, this);
  Handle_ = Button;
  ApplyColor();
  ApplyFont();
}

void TButton::Click() {
  Guarded(this, [this] {
    if (OnClick) OnClick(this);
  });
}

// ---- TRadioGroup ----

namespace {

// The frame with its caption, the items in one column, arrows moving among
// them; Tab leaves the group for the next control.
class TRadioGroupWidget : public Fl_Group {
 public:
  TRadioGroupWidget() : Fl_Group(0, 0, 0, 0) {
    // The Fl_Group constructor makes the new group current; end() closes it so that widgets
    // created later do not land inside.
    end();
    box(FL_FLAT_BOX);
    labeltype(FL_NO_LABEL);  // the caption is drawn on the frame, below
    resizable(nullptr);
  }
  int handle(int Event) override {
    if (Event == FL_KEYBOARD) {
      const int Key = Fl::event_key();
      // Returning 0 hands Tab on to the parent window, whose handler moves to the next control;
      // Fl_Group would use it to move among the items.
      if (Key == FL_Tab) return 0;
      const bool Back = Key == FL_Up || Key == FL_Left;
      const bool Next = Key == FL_Down || Key == FL_Right;
      if ((Back || Next) && children() > 0) {
        int At = -1;
        for (int I = 0; I < children(); ++I)
          if (child(I) == Fl::focus()) At = I;
        const int N = children();
        // Adding N - 1 steps back without going negative: with three items, Up from item 0 gives
        // (0 + 2) % 3 = 2. With no item focused the first is taken.
        const int To = At < 0 ? 0 : (At + (Next ? 1 : N - 1)) % N;
        auto* Item = static_cast<Fl_Button*>(child(To));
        Item->setonly();
        Item->take_focus();
        return 1;
      }
    }
    return Fl_Group::handle(Event);
  }
  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), color());
    fl_font(labelfont(), labelsize());
    const int TextHeight = fl_height();
    // The frame starts at half the height of the caption line, so its top edge runs behind the
    // middle of the text; the rectangle filled under the caption then clears that stretch of the
    // edge. The frame must therefore be drawn before the caption.
    const int FrameTop = y() + TextHeight / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), FrameTop, w(), h() - (FrameTop - y()), color());
    if (label() != nullptr && *label() != '\0') {
      const int Inset = labelsize() * 8 / 11;
      const int TextWidth = static_cast<int>(std::ceil(fl_width(label())));
      fl_rectf(x() + Inset - 1, y(), TextWidth + 2, TextHeight, color());
      fl_color(labelcolor());
      fl_draw(label(), x() + Inset, y() + fl_height() - fl_descent());
    }
    for (int I = 0; I < children(); ++I) draw_child(*child(I));
    fl_pop_clip();
  }
};

}  // namespace

TRadioGroup::TRadioGroup(TComponent* Owner) : TControl(Owner) {
  Handle_ = MakeWidget<TRadioGroupWidget>();
  ParentColor_ = true;
  ApplyColor();
  ApplyFont();
}

void TRadioGroup::SetItems(const TStrings& Value) {
  auto* Group = static_cast<TRadioGroupWidget*>(Handle_);
  // Copied before the group is cleared: Value may be Items_ itself, and a copy that runs out of
  // memory leaves the old items in place.
  TStrings Copy = Value;
  // The choice lives in the buttons that clear() deletes. If the new list is too short to contain
  // that index, no item ends up checked.
  const int Selected = ItemIndex();
  Group->clear();
  Items_ = std::move(Copy);
  for (const auto& Item : Items_) {
    auto* Button = MakeWidget<Fl_Round_Button>(0, 0, 0, 0);
    Button->type(FL_RADIO_BUTTON);
    Button->copy_label(Item.c_str());
    Button->selection_color(FL_FOREGROUND_COLOR);
    Group->add(Button);
  }
  ApplyColor();
  ApplyFont();
  ApplyBounds();
  SetItemIndex(Selected);
}

int TRadioGroup::ItemIndex() const noexcept {
  auto* Group = static_cast<TRadioGroupWidget*>(Handle_);
  for (int I = 0; I < Group->children(); ++I)
    if (static_cast<Fl_Button*>(Group->child(I))->value() != 0) return I;
  return -1;
}

void TRadioGroup::SetItemIndex(int Value) {
  auto* Group = static_cast<TRadioGroupWidget*>(Handle_);
  for (int I = 0; I < Group->children(); ++I) static_cast<Fl_Button*>(Group->child(I))->value(I == Value ? 1 : 0);
  Group->redraw();
}

void TRadioGroup::ApplyBounds() {
  TControl::ApplyBounds();
  auto* Group = static_cast<TRadioGroupWidget*>(Handle_);
  const int N = Group->children();
  if (N == 0) return;
  // Below the caption line the items share the height evenly, one column.
  fl_font(Group->labelfont(), Group->labelsize());
  const int TextHeight = fl_height();
  const int Room = Group->h() - TextHeight - Scaled(5);
  // For a height of 105, a caption line of 15 and no scaling, Room is 85; three items get 28 each,
  // and the first starts at 16. What the division leaves over is halved and added above.
  const int Each = std::max(1, Room / N);
  const int TopMargin = TextHeight + Scaled(1) + (Room - Each * N) / 2;
  const int Inset = Scaled(8);
  for (int I = 0; I < N; ++I)
    Group->child(I)->resize(Group->x() + Inset, Group->y() + TopMargin + I * Each,
                            std::max(1, Group->w() - Inset - Scaled(2)), Each);
}

void TRadioGroup::ApplyColor() {
  TControl::ApplyColor();
  auto* Group = static_cast<TRadioGroupWidget*>(Handle_);
  for (int I = 0; I < Group->children(); ++I) Group->child(I)->color(Group->color());
}

void TRadioGroup::ApplyFont() {
  TControl::ApplyFont();
  auto* Group = static_cast<TRadioGroupWidget*>(Handle_);
  for (int I = 0; I < Group->children(); ++I) {
    Fl_Widget* Item = Group->child(I);
    Item->labelfont(Group->labelfont());
    Item->labelsize(Group->labelsize());
    Item->labelcolor(Group->labelcolor());
  }
  ApplyBounds();  // the rows of the items depend on the caption's height
}

// ---- TForm ----

namespace {

class TFormWindow : public Fl_Double_Window {
 public:
  explicit TFormWindow(TForm* Form) : Fl_Double_Window(0, 0, 1, 1), Form_(Form) {
    end();
    callback(Closing, this);
    resizable(this);  // the window itself: FLTK then lets the user resize it
  }
  void resize(int X, int Y, int W, int H) override {
    Fl_Double_Window::resize(X, Y, W, H);
    // FLTK stretches the children with a resizable window (and fixes the size
    // of one that is not); controls keep their place and size from the top-left.
    for (TControl* C : Form_->Controls()) C->SetBounds(C->Left(), C->Top(), C->Width(), C->Height());
  }
  int handle(int Event) override {
    if (Event == FL_KEYBOARD) {
      const int Key = Fl::event_key();
      const int State = Fl::event_state();
      if (Key == FL_Tab && (State & (FL_CTRL | FL_ALT | FL_META)) == 0) {
        Form_->SelectNext((State & FL_SHIFT) == 0);
        return 1;
      }
      // Enter presses the focused button, as space does; elsewhere it does
      // nothing (FLTK would move the focus on).
      if ((Key == FL_Enter || Key == FL_KP_Enter) && (State & (FL_CTRL | FL_ALT | FL_META)) == 0) {
        for (TControl* C : Form_->Controls())
          if (auto* Button = dynamic_cast<TButton*>(C); Button != nullptr && WidgetOf(C) == Fl::focus()) {
            Button->Click();
            break;
          }
        return 1;
      }
      // Arrows move among radio items only (the group took them already),
      // never from control to control.
      if (Key == FL_Left || Key == FL_Right || Key == FL_Up || Key == FL_Down) return 1;
    }
    return Fl_Double_Window::handle(Event);
  }
 private:
  // The window closes only when the user closes it, not on Escape.
  static void Closing(Fl_Widget* W, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    W->hide();
  }
  TForm* Form_;
};

}  // namespace

TForm::TForm(TComponent* Owner) : TControl(Owner) {
  auto* Window = MakeWidget<TFormWindow>(this);
  Window->xclass("niz");
  Handle_ = Window;
  Width_ = 1, Height_ = 1;
  ApplyColor();
  ApplyFont();
}

TForm::~TForm() {
  // A pending FitFrame would otherwise run with a pointer to a form that is gone.
  Fl::remove_timeout(FitFrame, this);
  // The controls go before the window that holds their widgets.
  DestroyComponents();
  Controls_.clear();
}

void TForm::ApplyBounds() {
  auto* Window = static_cast<TFormWindow*>(Handle_);
  // The position is on the screen and stays as designed; the size scales.
  Window->resize(Left_, Top_, std::max(1, Scaled(Width_)), std::max(1, Scaled(Height_)));
  Window->size_range(1, 1, 0, 0);
}

void TForm::ApplyColor() {
  TControl::ApplyColor();
  for (TControl* C : Controls_)
    if (C->ParentColor()) {
      C->SetColor(Color_);
      C->SetParentColor(true);
    }
}

void TForm::ApplyFont() {
  TControl::ApplyFont();
  // This overwrites the font of each control, including one loaded with a font of its own.
  // LoadDescription therefore sets the form's font before it creates the controls.
  for (TControl* C : Controls_) C->SetFont(Font_);
}

namespace {

// The four widths of the frame a window manager put around Window, once it has.
bool FrameExtents(Fl_Window* Window, long Extents[4]) {
  static const Atom Property = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Got = XGetWindowProperty(fl_display, fl_xid(Window), Property, 0, 4, False, XA_CARDINAL, &Type,
                                      &Format, &Count, &After, &Data) == Success &&
                   Type == XA_CARDINAL && Format == 32 && Count == 4;
  // Xlib returns format 32 data as an array of long, even where long has 64 bits, which is why the
  // values are read through long*. Until the window manager has set the property, the type and the
  // count do not match and the result is false.
  if (Got)
    for (int I = 0; I < 4; ++I) Extents[I] = reinterpret_cast<long*>(Data)[I];
  if (Data != nullptr) XFree(Data);
  return Got;
}

bool WindowManagerRuns() {
  // With True no atom is created: None means that no client of this display has used the name, so
  // no window manager that announces itself this way is there.
  const Atom Check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (Check == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Runs = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), Check, 0, 1, False,
                                       XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
                    Count == 1;
  if (Data != nullptr) XFree(Data);
  return Runs;
}

}  // namespace

// The designed size is the outer size: once the window manager has framed
// the window, the client area gives up what the frame takes.
void TForm::FitFrame(void* Data) {
  auto* Form = static_cast<TForm*>(Data);
  auto* Window = static_cast<TFormWindow*>(Form->Handle_);
  long Extents[4];  // left, right, top, bottom
  if (Window->shown() && FrameExtents(Window, Extents)) {
    // A scaled width of 400 with 1 pixel of frame on either side leaves 398. Width_ and Height_
    // are not touched and still give the outer size.
    const int W = Form->Scaled(Form->Width_) - static_cast<int>(Extents[0] + Extents[1]);
    const int H = Form->Scaled(Form->Height_) - static_cast<int>(Extents[2] + Extents[3]);
    if (W > 0 && H > 0) Window->size(W, H);
    return;
  }
  // The window manager answers in its own time, so the property is looked for again after 0.02
  // seconds. FrameTries_ ends this after 50 calls, about one second, and the window then keeps its
  // size.
  if (Window->shown() && ++Form->FrameTries_ < 50) Fl::repeat_timeout(0.02, FitFrame, Data);
}

void TForm::Show() {
  auto* Window = static_cast<TFormWindow*>(Handle_);
  // Read before show(), which changes the answer. The focus and the frame are seen to when the
  // window appears, and not when a visible one is shown again.
  const bool First = !Window->shown();
  Window->show();
  if (!First) return;
  // After show(), because FocusControl turns down a widget whose window is not visible.
  if (ActiveControl() == nullptr) SelectNext(true);
  if (WindowManagerRuns()) {
    FrameTries_ = 0;
    Fl::add_timeout(0.0, FitFrame, this);
  }
}

void TForm::Close() { static_cast<TFormWindow*>(Handle_)->hide(); }

bool TForm::Visible() const { return static_cast<TFormWindow*>(Handle_)->shown() != 0; }

TControl* TForm::ActiveControl() const {
  // The focus may be on a widget inside the control, such as an item of a radio group, so
  // contains() is asked instead of comparing pointers.
  Fl_Widget* Focus = Fl::focus();
  if (Focus == nullptr) return nullptr;
  for (TControl* C : Controls_)
    if (WidgetOf(C)->contains(Focus)) return C;
  return nullptr;
}

namespace {
// Gives the focus to a control: a radio group focuses its checked item or
// its first one.
bool FocusControl(TControl* C) {
  Fl_Widget* W = WidgetOf(C);
  if (!W->visible_r() || !W->active_r()) return false;
  if (auto* Group = dynamic_cast<TRadioGroup*>(C)) {
    auto* G = static_cast<Fl_Group*>(W);
    if (G->children() == 0) return false;
    const int At = std::max(0, Group->ItemIndex());
    return G->child(At)->take_focus() != 0;
  }
  if (dynamic_cast<TEdit*>(C) == nullptr && dynamic_cast<TButton*>(C) == nullptr) return false;
  return W->take_focus() != 0;
}
}  // namespace

void TForm::SelectNext(bool Forward) {
  std::vector<TControl*> Order;
  for (TControl* C : Controls_)
    if (C->TabOrder() >= 0) Order.push_back(C);
  // A stable sort keeps controls with equal TabOrder in the order in which they were loaded; those
  // with a negative one were left out above.
  std::stable_sort(Order.begin(), Order.end(),
                   [](const TControl* A, const TControl* B) { return A->TabOrder() < B->TabOrder(); });
  if (Order.empty()) return;
  const auto N = static_cast<long>(Order.size());
  const auto Found = std::find(Order.begin(), Order.end(), ActiveControl());
  // With no active control in the list the search starts just outside it, at -1 or N, so the first
  // step reaches the first or the last control.
  long At = Found == Order.end() ? (Forward ? -1 : N) : Found - Order.begin();
  for (long Step = 0; Step < N; ++Step) {
    // The second % N turns a negative remainder positive: going back from 0 among three gives -1,
    // then 2. After N steps each control has been tried once, so the loop ends even when none
    // takes the focus.
    At = ((Forward ? At + 1 : At - 1) % N + N) % N;
    if (FocusControl(Order[static_cast<size_t>(At)])) return;
  }
}

// ---- the form description ----

namespace {

// Properties in the order they are written.
using json = nlohmann::ordered_json;

[[noreturn]] void LoadError(const std::string& What) { throw Exception(What); }

int IntValue(const json& V, const std::string& Object, const std::string& Property) {
  if (!V.is_number_integer() || V.get<long long>() < INT_MIN || V.get<long long>() > INT_MAX)
    LoadError("Invalid value of property " + Object + "." + Property);
  return V.get<int>();
}

std::string StringValue(const json& V, const std::string& Object, const std::string& Property) {
  if (!V.is_string()) LoadError("Invalid value of property " + Object + "." + Property);
  return V.get<std::string>();
}

bool BoolValue(const json& V, const std::string& Object, const std::string& Property) {
  if (!V.is_boolean()) LoadError("Invalid value of property " + Object + "." + Property);
  return V.get<bool>();
}

TColor ColorValue(const json& V, const std::string& Object, const std::string& Property) {
  static const std::map<std::string, TColor> Named = {
      {"clBlack", 0x000000},      {"clWhite", 0xFFFFFF},    {"clRed", 0x0000FF},
      {"clLime", 0x00FF00},       {"clBlue", 0xFF0000},     {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace},   {"clWindow", clWindow},
  };
  if (V.is_string()) {
    const auto It = Named.find(V.get<std::string>());
    if (It == Named.end()) LoadError("Unknown colour " + V.get<std::string>() + " of " + Object + "." + Property);
    return It->second;
  }
  // Signed and unsigned spellings of the same 32 bits are both accepted: -2147483633 and
  // 2147483663 give 0x8000000F.
  if (!V.is_number_integer() || V.get<long long>() < INT32_MIN || V.get<long long>() > UINT32_MAX)
    LoadError("Invalid value of property " + Object + "." + Property);
  return static_cast<TColor>(static_cast<uint32_t>(V.get<long long>()));
}

// Sets one property that every control and the form share; false when the
// name is none of them.
bool SetCommonProperty(TControl& C, const std::string& Object, const std::string& Name, const json& V,
                       TFont& Font) {
  // Geometry is changed one value at a time with the others read back, so the four may come in any
  // order. Font values go into the caller's Font instead, and the caller applies them together
  // once the list is done.
  if (Name == "Left") C.SetBounds(IntValue(V, Object, Name), C.Top(), C.Width(), C.Height());
  else if (Name == "Top") C.SetBounds(C.Left(), IntValue(V, Object, Name), C.Width(), C.Height());
  else if (Name == "Width") C.SetBounds(C.Left(), C.Top(), IntValue(V, Object, Name), C.Height());
  else if (Name == "Height") C.SetBounds(C.Left(), C.Top(), C.Width(), IntValue(V, Object, Name));
  else if (Name == "Color") {
    C.SetColor(ColorValue(V, Object, Name));
    C.SetParentColor(false);
  } else if (Name == "ParentColor") C.SetParentColor(BoolValue(V, Object, Name));
  else if (Name == "Font.Name") Font.Name = StringValue(V, Object, Name);
  else if (Name == "Font.Height") Font.Height = IntValue(V, Object, Name);
  else if (Name == "Font.Color") Font.Color = ColorValue(V, Object, Name);
  else if (Name == "Font.Charset") StringValue(V, Object, Name);  // UTF-8 throughout
  else if (Name == "Font.Style") {
    if (!V.is_array()) LoadError("Invalid value of property " + Object + "." + Name);
    // The array names the whole style, so what was inherited from the form is cleared first and an
    // empty array gives a plain font.
    Font.Bold = Font.Italic = false;
    for (const auto& S : V) {
      const std::string Style = StringValue(S, Object, Name);
      if (Style == "fsBold") Font.Bold = true;
      else if (Style == "fsItalic") Font.Italic = true;
      else LoadError("Unknown font style " + Style + " of " + Object);
    }
  } else return false;
  return true;
}

[[noreturn]] void UnknownProperty(const std::string& Object, const std::string& Name) {
  LoadError("Unknown property " + Name + " of " + Object);
}

}  // namespace

void TForm::LoadDescription(std::string_view Text, const TPublished& Published) {
  json Doc;
  try {
    Doc = json::parse(Text);
  } catch (const json::exception& E) {
    LoadError(std::string("Invalid form description: ") + E.what());
  }
  if (!Doc.is_object()) LoadError("Invalid form description");
  for (const auto& [Key, V] : Doc.items())
    if (Key != "object" && Key != "class" && Key != "properties" && Key != "controls")
      LoadError("Unknown entry " + Key + " of the form description");

  const int Screen = ScreenDensity();
  const std::string FormName = Doc.contains("object") ? StringValue(Doc["object"], "form", "object") : "";
  Name = FormName;
  int Design = 96;
  TFont FormFont = Font_;
  if (Doc.contains("properties")) {
    const json& Props = Doc["properties"];
    if (!Props.is_object()) LoadError("Invalid properties of " + FormName);
    // Read ahead of the other properties, wherever it stands in the list, because the density must
    // be set before bounds and fonts are scaled. It is met again in the loop below and passed
    // over.
    if (Props.contains("PixelsPerInch")) Design = IntValue(Props["PixelsPerInch"], FormName, "PixelsPerInch");
    if (Design <= 0) LoadError("Invalid value of property " + FormName + ".PixelsPerInch");
    SetDensity(Screen, Design);
    for (const auto& [Key, V] : Props.items()) {
      if (SetCommonProperty(*this, FormName, Key, V, FormFont)) continue;
      if (Key == "Caption") SetCaption(StringValue(V, FormName, Key));
      else if (Key == "PixelsPerInch") continue;
      else if (Key == "TextHeight") IntValue(V, FormName, Key);
      else if (Key == "OldCreateOrder") BoolValue(V, FormName, Key);
      else UnknownProperty(FormName, Key);
    }
  } else {
    SetDensity(Screen, Design);
  }
  PixelsPerInch_ = Screen;
  SetFont(FormFont);

  auto* Window = static_cast<TFormWindow*>(Handle_);
  std::map<std::string, TComponent*> ByName;
  std::vector<std::pair<TButton*, std::string>> Events;
  if (Doc.contains("controls")) {
    const json& List = Doc["controls"];
    if (!List.is_array()) LoadError("Invalid controls of " + FormName);
    for (const json& Item : List) {
      if (!Item.is_object()) LoadError("Invalid control of " + FormName);
      for (const auto& [Key, V] : Item.items())
        if (Key != "object" && Key != "class" && Key != "properties" && Key != "events")
          LoadError("Unknown entry " + Key + " of a control of " + FormName);
      const std::string Object = Item.contains("object") ? StringValue(Item["object"], "control", "object") : "";
      const std::string Class = Item.contains("class") ? StringValue(Item["class"], Object, "class") : "";
      if (Object.empty()) LoadError("A control of " + FormName + " has no name");
      if (ByName.count(Object) != 0) LoadError("Duplicate control " + Object);
      TControl* C = nullptr;
      if (Class == "TLabel") C = new TLabel(this);
      else if (Class == "TEdit") C = new TEdit(this);
      else if (Class == "TButton") C = new TButton(this);
      else if (Class == "TRadioGroup") C = new TRadioGroup(this);
      else LoadError("Unknown class " + Class + " of " + Object);
      C->Name = Object;
      ByName[Object] = C;
      // The new control belongs to the form from its constructor on, so a later error that throws
      // out of the load does not lose it; Controls_ holds plain pointers.
      Controls_.push_back(C);
      Window->add(WidgetOf(C));
      C->SetDensity(Screen, Design);
      if (C->ParentColor()) C->SetColor(Color_), C->SetParentColor(true);
      TFont ControlFont = Font_;
      // Kept aside because ItemIndex may stand before Items in the list, when there are no buttons
      // to check yet; it is applied after the properties. The default of -1 checks nothing.
      int ItemIndex = -1;
      if (Item.contains("properties")) {
        const json& Props = Item["properties"];
        if (!Props.is_object()) LoadError("Invalid properties of " + Object);
        for (const auto& [Key, V] : Props.items()) {
          if (SetCommonProperty(*C, Object, Key, V, ControlFont)) continue;
          const bool Focusable = Class != "TLabel";
          if (Key == "TabOrder" && Focusable) C->SetTabOrder(IntValue(V, Object, Key));
          else if (Key == "Caption" && Class != "TEdit") C->SetCaption(StringValue(V, Object, Key));
          else if (Key == "Text" && Class == "TEdit") static_cast<TEdit*>(C)->SetText(StringValue(V, Object, Key));
          else if (Key == "Items" && Class == "TRadioGroup") {
            if (!V.is_array()) LoadError("Invalid value of property " + Object + "." + Key);
            TStrings Items;
            for (const auto& S : V) Items.push_back(StringValue(S, Object, Key));
            static_cast<TRadioGroup*>(C)->SetItems(Items);
          } else if (Key == "ItemIndex" && Class == "TRadioGroup")
            ItemIndex = IntValue(V, Object, Key);  // once the items are there
          else UnknownProperty(Object, Key);
        }
      }
      if (auto* Group = dynamic_cast<TRadioGroup*>(C)) Group->SetItemIndex(ItemIndex);
      C->SetFont(ControlFont);
      if (Item.contains("events")) {
        const json& Ev = Item["events"];
        if (!Ev.is_object()) LoadError("Invalid events of " + Object);
        for (const auto& [Key, V] : Ev.items()) {
          if (Key != "OnClick" || Class != "TButton") LoadError("Unknown event " + Key + " of " + Object);
          Events.emplace_back(static_cast<TButton*>(C), StringValue(V, Object, Key));
        }
      }
    }
  }

  // Handler names are looked up once the controls are complete; a name that is not among the
  // published methods stops the load.
  for (auto& [Button, Method] : Events) {
    const auto& Methods = Published.Methods();
    const auto It = std::find_if(Methods.begin(), Methods.end(), [&](const auto& M) { return M.Name == Method; });
    if (It == Methods.end()) LoadError("Unknown method " + Method + " of " + FormName);
    Button->OnClick = It->Bind(*this);
  }
  // Fields and controls must match in both directions: a field without a control, a control of
  // another class and a control without a field each stop the load. By then the form already has
  // its controls, so a load that fails here leaves them in place.
  for (const auto& Field : Published.Fields()) {
    const auto It = ByName.find(Field.Name);
    if (It == ByName.end()) LoadError("Field " + Field.Name + " of " + FormName + " has no control");
    if (!Field.Bind(*this, It->second)) LoadError("Field " + Field.Name + " of " + FormName + " is of another class");
  }
  for (const auto& [ControlName, Component] : ByName) {
    const auto& Fields = Published.Fields();
    if (std::none_of(Fields.begin(), Fields.end(), [&](const auto& F) { return F.Name == ControlName; }))
      LoadError("Unknown field " + ControlName + " of " + FormName);
  }
  ApplyBounds();
}

void TForm::LoadResource(std::string_view ResourceName, const TPublished& Published) {
  LoadDescription(FindResource(ResourceName), Published);
}

// ---- resources ----

namespace {
std::map<std::string, std::string_view, std::less<>>& Resources() {
  // Built on first use, so registrations made by static objects elsewhere find the table whatever
  // order they are constructed in. std::less<> lets FindResource search with a string_view and no
  // temporary string.
  static std::map<std::string, std::string_view, std::less<>> Table;
  return Table;
}
}  // namespace

TResourceRegistration::TResourceRegistration(const char* Name, const char* Data, size_t Size) {
  // A view is stored and not a copy: Data must last as long as the table is used. A second
  // registration under a name replaces the first.
  Resources()[Name] = std::string_view(Data, Size);
}

std::string_view FindResource(std::string_view Name) {
  const auto It = Resources().find(Name);
  if (It == Resources().end()) throw Exception("Resource " + std::string(Name) + " not found");
  return It->second;
}

// ---- the error box ----

namespace {

std::function<void(TErrorBoxView&)>& Watcher() {
  static std::function<void(TErrorBoxView&)> W;
  return W;
}

// The stop sign: a red disc with a white cross.
class TStopIcon : public Fl_Widget {
 public:
  TStopIcon(int X, int Y, int S) : Fl_Widget(X, Y, S, S) {}
  void draw() override {
    fl_color(fl_rgb_color(0xC4, 0x2B, 0x1C));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    const int M = w() * 3 / 10;
    fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(2, w() / 10));
    fl_line(x() + M, y() + M, x() + w() - M, y() + h() - M);
    fl_line(x() + w() - M, y() + M, x() + M, y() + h() - M);
    // The line style is shared by later drawing, so it is put back to the default.
    fl_line_style(0);
  }
};

// The shown part of the text, already wrapped into lines.
class TBoxText : public Fl_Widget {
 public:
  TBoxText(int X, int Y, int W, int H, std::vector<std::string> Lines, Fl_Font Font, int Size)
      : Fl_Widget(X, Y, W, H), Lines_(std::move(Lines)), Font_(Font), Size_(Size) {}
  void draw() override {
    fl_font(Font_, Size_);
    fl_color(FL_FOREGROUND_COLOR);
    const int LineHeight = fl_height();
    int Baseline = y() + LineHeight - fl_descent();
    for (const auto& L : Lines_) {
      fl_draw(L.c_str(), static_cast<int>(L.size()), x(), Baseline);
      Baseline += LineHeight;
    }
  }

 private:
  std::vector<std::string> Lines_;
  Fl_Font Font_;
  int Size_;
};

// Breaks Text into lines no wider than Width, at spaces where it can and
// anywhere in a word too long for a line; stops after MaxLines and marks the
// cut. Only what is shown is measured, so any length opens at once.
std::vector<std::string> WrapText(std::string_view Text, int Width, size_t MaxLines, int& Widest) {
  // Measures with the font that is current, so the caller must have set it with fl_font. The text
  // is walked once, a character at a time: Line gathers the current line and LineWidth its width,
  // while BreakAt and BreakWidth remember the place just after its last space.
  std::vector<std::string> Lines;
  std::string Line;
  double LineWidth = 0;
  size_t BreakAt = std::string::npos;  // bytes of Line up to its last space
  double BreakWidth = 0;
  double AsciiWidth[128] = {};
  Widest = 0;
  auto WidthOf = [&](const std::string& Piece) {
    const auto C = static_cast<unsigned char>(Piece[0]);
    if (Piece.size() == 1 && C < 128) {
      if (AsciiWidth[C] == 0) AsciiWidth[C] = fl_width(Piece.c_str(), 1);
      return AsciiWidth[C];
    }
    return fl_width(Piece.c_str(), static_cast<int>(Piece.size()));
  };
  auto Finish = [&](std::string Done, double W) {
    Widest = std::max(Widest, static_cast<int>(std::ceil(W)));
    Lines.push_back(std::move(Done));
  };
  size_t I = 0;
  while (I < Text.size()) {
    if (Lines.size() >= MaxLines) break;
    const size_t N = Utf8Length(Text, I);
    std::string Piece(Text.substr(I, N));
    if (N == 1 && static_cast<unsigned char>(Piece[0]) < 0x80 && !std::isprint(static_cast<unsigned char>(Piece[0]))) {
      if (Piece[0] == '\n') {
        Finish(std::move(Line), LineWidth);
        Line.clear(), LineWidth = 0, BreakAt = std::string::npos;
        I += N;
        continue;
      }
      Piece = " ";  // other control characters show as spaces
    } else if (N == 1 && static_cast<unsigned char>(Piece[0]) >= 0x80) {
      Piece = "\xEF\xBF\xBD";  // a byte that is no character
    }
    const double W = WidthOf(Piece);
    // An empty line takes its first character whatever the width, so the loop advances even when a
    // single character is wider than Width.
    if (LineWidth + W > Width && !Line.empty()) {
      if (Piece != " " && BreakAt != std::string::npos && BreakAt > 0) {
        // With 10 pixels a character and a Width of 50, "abc defg" overflows at e: Line is "abc d"
        // and BreakAt 4, so "abc " is finished and "d" starts the next line with a width of 50 -
        // 40 = 10.
        std::string Rest = Line.substr(BreakAt);
        const double RestWidth = LineWidth - BreakWidth;
        Line.resize(BreakAt);
        Finish(std::move(Line), BreakWidth);
        Line = std::move(Rest), LineWidth = RestWidth;
      } else {
        // There is no space to break at, or the overflowing character is a space itself: the whole
        // line is finished. Such a space is dropped instead of being carried to the start of the
        // next line.
        Finish(std::move(Line), LineWidth);
        Line.clear(), LineWidth = 0;
        if (Piece == " ") {
          BreakAt = std::string::npos;
          I += N;
          continue;
        }
      }
      BreakAt = std::string::npos;
      if (Lines.size() >= MaxLines) break;
    }
    Line += Piece;
    LineWidth += W;
    if (Piece == " ") BreakAt = Line.size(), BreakWidth = LineWidth;
    I += N;
  }
  // The rest of the text becomes the last line. A final line break adds no blank line after it,
  // but an empty text gives one empty line.
  if (Lines.size() < MaxLines && (!Line.empty() || Lines.empty())) {
    Finish(std::move(Line), LineWidth);
  } else if (I < Text.size() && !Lines.empty()) {
    std::string& Last = Lines.back();
    const double Ellipsis = fl_width("\xE2\x80\xA6");
    // Characters come off the end until the ellipsis fits. Cut moves back over continuation bytes
    // to a lead byte, so a multi-byte character is removed whole.
    while (!Last.empty() && fl_width(Last.c_str(), static_cast<int>(Last.size())) + Ellipsis > Width) {
      size_t Cut = Last.size() - 1;
      while (Cut > 0 && (static_cast<unsigned char>(Last[Cut]) & 0xC0) == 0x80) --Cut;
      Last.resize(Cut);
    }
    Last += "\xE2\x80\xA6";
  }
  return Lines;
}

class TErrorBox : public Fl_Double_Window, public TErrorBoxView {
 public:
  TErrorBox(std::string Caption, std::string Text, int Ppi)
      : Fl_Double_Window(0, 0, 1, 1), Caption_(std::move(Caption)), Text_(std::move(Text)) {
    auto S = [Ppi](int V) { return MulDivRound(V, Ppi, 96); };
    int ScreenX = 0, ScreenY = 0, ScreenW = 0, ScreenH = 0;
    Fl::screen_work_area(ScreenX, ScreenY, ScreenW, ScreenH);
    const Fl_Font Font = FL_HELVETICA;
    const int Size = S(12);
    fl_font(Font, Size);
    const int LineHeight = fl_height();
    const int Margin = S(12), Icon = S(32), Gap = S(10);
    const int BandHeight = S(42), ButtonW = S(75), ButtonH = S(24);
    // At 96 pixels per inch on a work area 1920 wide: 1920 * 3 / 4 - 32 - 10 - 24 = 1374, limited
    // to 560. A narrow screen lowers that, but not below 200.
    const int MaxTextW = std::max(S(200), std::min(ScreenW * 3 / 4 - Icon - Gap - 2 * Margin, S(560)));
    const int MaxTextH = std::max(LineHeight, ScreenH * 3 / 4 - BandHeight - 2 * Margin);
    // MaxTextH is at least one line, and the limit given to WrapText keeps the box to about three
    // quarters of the screen height however long the message is.
    const auto MaxLines = static_cast<size_t>(std::max(1, MaxTextH / LineHeight));
    int Widest = 0;
    std::vector<std::string> Lines = WrapText(Text_, MaxTextW, MaxLines, Widest);
    const int TextH = static_cast<int>(Lines.size()) * LineHeight;
    const int ContentH = std::max(Icon, TextH);
    fl_font(Font, Size);
    const int CaptionW = static_cast<int>(fl_width(Caption_.c_str())) + S(80);
    const int W = std::min(std::max({Margin + Icon + Gap + Widest + Margin, ButtonW + 2 * Margin, CaptionW, S(160)}),
                           std::max(S(200), ScreenW));
    const int H = Margin + ContentH + Margin + BandHeight;

    // Widgets made between begin() and end() become children of the box, which deletes them with
    // itself. They are drawn in this order, so each background comes before what lies on it.
    begin();
    auto* White = new Fl_Box(0, 0, W, H - BandHeight);
    White->box(FL_FLAT_BOX);
    White->color(FL_BACKGROUND2_COLOR);
    new TStopIcon(Margin, Margin, Icon);
    new TBoxText(Margin + Icon + Gap, Margin + std::max(0, (Icon - TextH) / 2), Widest + 1, TextH, std::move(Lines),
                 Font, Size);
    auto* Band = new Fl_Box(0, H - BandHeight, W, BandHeight);
    Band->box(FL_FLAT_BOX);
    Band->color(FL_BACKGROUND_COLOR);
    Ok_ = new Fl_Return_Button(W - Margin - ButtonW, H - BandHeight + (BandHeight - ButtonH) / 2, ButtonW, ButtonH,
                               "OK");
    Ok_->labelsize(Size);
    Ok_->callback([](Fl_Widget*, void* Box) { static_cast<TErrorBox*>(Box)->Close(); }, this);
    end();
    callback([](Fl_Widget*, void* Box) { static_cast<TErrorBox*>(Box)->Close(); }, this);
    copy_label(Caption_.c_str());
    xclass("niz");
    set_modal();
    resize(ScreenX + (ScreenW - W) / 2, ScreenY + (ScreenH - H) / 2, W, H);
  }

  int handle(int Event) override {
    if ((Event == FL_KEYBOARD || Event == FL_SHORTCUT) && (Fl::event_state() & FL_CTRL) != 0 &&
        (Fl::event_key() == 'c' || Fl::event_key() == FL_Insert)) {
      Copy();
      return 1;
    }
    return Fl_Double_Window::handle(Event);
  }

  // Runs an event loop of its own and returns after the box is hidden. Other windows can still
  // redraw meanwhile, since Fl::wait serves the whole program.
  void Run() {
    show();
    Ok_->take_focus();
    Accessibility::ErrorBoxOpened(*this);
    if (Watcher()) {
      try {
        // Called with the box open and before the loop starts, so a watcher may close the box at
        // once, in which case the loop is not entered.
        Watcher()(*this);
      } catch (...) {
        Close();  // a watcher that fails must not leave a box open forever
      }
    }
    while (shown()) Fl::wait();
    Accessibility::ErrorBoxClosed(*this);
  }

  std::string Caption() const override { return Caption_; }
  std::string Text() const override { return Text_; }
  // The class has two bases, so the pointer is converted to Fl_Window* before it becomes void*;
  // the two bases need not share an address.
  void* Handle() const override { return static_cast<Fl_Window*>(const_cast<TErrorBox*>(this)); }
  void Close() override { hide(); }

 private:
  // As the platform's message boxes copy themselves.
  void Copy() {
    const std::string Rule = "---------------------------\n";
    std::string All;
    All.reserve(Caption_.size() + Text_.size() + 5 * Rule.size() + 16);
    // The whole message is copied, including what the box had no room for.
    All += Rule, All += Caption_, All += '\n', All += Rule, All += Text_, All += '\n', All += Rule;
    All += "OK   \n", All += Rule;
    Fl::copy(All.data(), static_cast<int>(std::min<size_t>(All.size(), INT_MAX)), 1);
  }
  std::string Caption_, Text_;
  Fl_Return_Button* Ok_ = nullptr;
};

}  // namespace

void SetErrorBoxWatcher(std::function<void(TErrorBoxView& Box)> W) { Watcher() = std::move(W); }

std::string ErrorBoxText(std::string_view Message) {
  std::string Text(Message);
  // Comparing as unsigned makes bytes of non-ASCII letters count as above the full stop: "Saved"
  // gets one, while "Stop!", "(none)" and a message that already ends in one stay as they are.
  if (!Text.empty() && static_cast<unsigned char>(Text.back()) > '.') Text += '.';
  return Text;
}

// ---- the application ----

namespace {
TApplication TheApplication;
}  // namespace
TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

std::string TitleFromExecutable(std::string_view Path) {
  const size_t Slash = Path.find_last_of('/');
  std::string_view Name = Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
  const size_t Dot = Name.find_last_of('.');
  // "/opt/Sample.Tool.bin" is cut to "Sample.Tool": just the last extension goes. A name whose one
  // dot comes first, such as ".tool", is kept.
  if (Dot != std::string_view::npos && Dot > 0) Name = Name.substr(0, Dot);
  std::string Title;
  Title.reserve(Name.size());
  size_t I = 0;
  if (!Name.empty()) {
    // The first character is copied as it is; the rest are turned to lower case, so "SampleTool"
    // becomes "Sampletool".
    const size_t N = Utf8Length(Name, 0);
    Title.append(Name.substr(0, N));
    I = N;
  }
  while (I < Name.size()) {
    const size_t N = Utf8Length(Name, I);
    if (N == 1 && static_cast<unsigned char>(Name[I]) >= 0x80) {
      Title += Name[I];  // not a character: kept as it is
    } else {
      Utf8Append(Title, LowerCase(Utf8Decode(Name, I, N)));
    }
    I += N;
  }
  return Title;
}

void TApplication::Initialize() {
  KeepFreedStorage();
  if (Title_.empty()) {
    std::string Path(4096, '\0');
    // readlink writes no terminating zero and returns the length, to which Path is then cut. If it
    // fails, the title stays empty.
    const ssize_t N = readlink("/proc/self/exe", Path.data(), Path.size());
    if (N > 0) {
      Path.resize(static_cast<size_t>(N));
      Title_ = TitleFromExecutable(Path);
    }
  }
  Fl_Window::default_xclass("niz");
  Fl::visible_focus(1);
  try {
    InstallIcon();
  } catch (const Exception&) {
    // A program without its icon still works.
  }
}

void TApplication::Run() {
  // Run returns when the main form is no longer visible, or at once when there is none.
  // Accessibility is started with the form already shown and stopped after the loop.
  if (MainForm_ == nullptr) return;
  MainForm_->Show();
  Accessibility::Start();
  while (MainForm_->Visible()) Fl::wait(1e20);
  Accessibility::Stop();
}

void TApplication::ProcessMessages() { Fl::check(); }

void TApplication::HandleException(TObject* /*Sender*/) {
  try {
    try {
      // Rethrows the exception now being handled to learn its type, so the method must be called
      // from within a catch block, as Guarded does; outside one, this throw ends the program. The
      // outer catch is needed because Guarded is noexcept.
      throw;
    } catch (const std::exception& E) {  // std::bad_alloc too: ShowException names it
      ShowException(E);
    } catch (...) {
      ShowException(Exception("Unknown error"));
    }
  } catch (...) {
    // Reporting itself failed (no memory for the box): nothing more can be shown.
  }
}

void TApplication::ShowException(const std::exception& E) {
  std::string Message;
  // The library's own message is taken first, then a failed allocation gets the wording of
  // EOutOfMemory, and what() serves for the rest.
  if (const auto* Own = dynamic_cast<const Exception*>(&E)) Message = Own->Message();
  else if (dynamic_cast<const std::bad_alloc*>(&E) != nullptr) Message = EOutOfMemory().Message();
  else Message = E.what();
  const int Ppi = MainForm_ != nullptr ? MainForm_->PixelsPerInch() : ScreenDensity();
  TErrorBox Box(Title_, ErrorBoxText(Message), Ppi);
  Box.Run();
}
