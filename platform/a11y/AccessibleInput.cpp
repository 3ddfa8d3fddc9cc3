// A box on FLTK's input as the layer reads it: its string, its character
// index, its caret and its drawing, behind the same interface as the list box.
#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>

#include "platform/a11y/AccessibleNodes.h"

namespace Accessibility::detail {

namespace {
// The box is drawn from its text's start here: characters this far in are
// measured, any further one is taken to be off screen.
constexpr size_t MeasuredBytes = 4096;
}  // namespace

uint64_t TInputBox::Length() const { return TextOf(Node_).size(); }
uint64_t TInputBox::Chars() const { return Node_.Index.CharCount(TextOf(Node_)); }
uint64_t TInputBox::CharOf(uint64_t Byte) const { return Node_.Index.CharOf(TextOf(Node_), Byte); }
uint64_t TInputBox::ByteOf(uint64_t Char) const { return Node_.Index.ByteOf(TextOf(Node_), Char); }

void TInputBox::Read(uint64_t From, uint64_t To, char* Out) const {
  const std::string_view Text = TextOf(Node_);
  if (From < To && To <= Text.size()) std::memcpy(Out, Text.data() + From, To - From);
}

uint64_t TInputBox::Caret() const {
  const Fl_Input_* Input = InputOf(Node_);
  return Input != nullptr ? static_cast<uint64_t>(Input->position()) : 0;
}

uint64_t TInputBox::Anchor() const {
  const Fl_Input_* Input = InputOf(Node_);
  return Input != nullptr ? static_cast<uint64_t>(Input->mark()) : 0;
}

void TInputBox::Select(uint64_t Anchor, uint64_t Caret) {
  if (Fl_Input_* Input = InputOf(Node_)) {
    const auto Size = static_cast<uint64_t>(Input->size());
    Input->position(static_cast<int>(std::min(Caret, Size)), static_cast<int>(std::min(Anchor, Size)));
  }
}

bool TInputBox::Editable() const {
  const Fl_Input_* Input = InputOf(Node_);
  return Input != nullptr && !Input->readonly();
}

TTextStyle TInputBox::Style() const {
  const Fl_Input_* Input = InputOf(Node_);
  return Input != nullptr ? TTextStyle{Input->textfont(), Input->textcolor()} : TTextStyle{};
}

bool TInputBox::CharacterBox(uint64_t Byte, int& X, int& Width) const {
  const Fl_Input_* Input = InputOf(Node_);
  const std::string_view Text = TextOf(Node_);
  if (Input == nullptr || Byte >= Text.size() || Byte > MeasuredBytes) return false;
  fl_font(Input->textfont(), Input->textsize());
  const int Inset = Fl::box_dx(Input->box()) + 3;
  const int Before = static_cast<int>(fl_width(Text.data(), static_cast<int>(Byte)));
  const int W = static_cast<int>(fl_width(Text.data() + Byte, static_cast<int>(CharLength(Text, Byte))));
  if (Inset + Before + W > Input->w() - Inset) return false;
  X = Inset + Before;
  Width = W;
  return true;
}

uint64_t TInputBox::ByteAtX(int X) const {
  const Fl_Input_* Input = InputOf(Node_);
  const std::string_view Text = TextOf(Node_);
  if (Input == nullptr) return 0;
  fl_font(Input->textfont(), Input->textsize());
  const double Target = X - (Fl::box_dx(Input->box()) + 3);
  // The character boundary nearest to X: past a character's middle, after it.
  double Left = 0;
  size_t I = 0;
  while (I < Text.size() && I < MeasuredBytes) {
    const size_t Length = CharLength(Text, I);
    const double W = fl_width(Text.data() + I, static_cast<int>(Length));
    if (Left + W / 2 > Target) break;
    Left += W;
    I += Length;
  }
  return I;
}

void TInputBox::Copy(uint64_t From, uint64_t To) {
  const std::string_view Text = TextOf(Node_);
  if (From < To && To <= Text.size()) Host->CopyText(Text.substr(From, To - From));
}

}  // namespace Accessibility::detail
