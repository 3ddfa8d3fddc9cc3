// TRadioGroup: a captioned frame of radio items in one column.
#include <FL/Fl.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "platform/forms/fltk/Internal.h"

namespace {

// The frame with its caption, the items in one column, arrows moving among
// them; Tab leaves the group for the next control.
class TRadioGroupWidget : public Fl_Group {
 public:
  TRadioGroupWidget() : Fl_Group(0, 0, 0, 0) {
    // The Fl_Group constructor makes the new group the current one; ending it here keeps widgets
    // created later from being added to it.
    end();
    box(FL_FLAT_BOX);
    labeltype(FL_NO_LABEL);  // the caption is drawn on the frame, below
    // With no resizable child, a resize of the group does not stretch the items; ApplyBounds gives
    // them their places.
    resizable(nullptr);
  }
  Fl_Button& Item(int I) const { return *static_cast<Fl_Button*>(child(I)); }
  int handle(int Event) override {
    if (Event == FL_KEYBOARD) {
      const int Key = Fl::event_key();
      if (Key == FL_Tab) return 0;
      const bool Back = Key == FL_Up || Key == FL_Left;
      const bool Next = Key == FL_Down || Key == FL_Right;
      if ((Back || Next) && children() > 0) {
        int At = -1;
        for (int I = 0; I < children(); ++I)
          if (child(I) == Fl::focus()) At = I;
        const int N = children();
        // Adding N - 1 steps back without going negative, so both ends wrap: with three items, Up
        // from item 0 gives (0 + 2) % 3 = 2. When no item has the focus, the first is taken.
        const int To = At < 0 ? 0 : (At + (Next ? 1 : N - 1)) % N;
        Item(To).setonly();
        Item(To).take_focus();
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
    // The frame starts half a text line down, so that its top edge runs behind the middle of the
    // caption: at a text height of 14 it starts 7 lower and is 7 shorter, which keeps its bottom
    // on the group's.
    const int FrameTop = y() + TextHeight / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), FrameTop, w(), h() - (FrameTop - y()), color());
    if (label() != nullptr && *label() != '\0') {
      const int Inset = labelsize() * 8 / 11;
      const int TextWidth = static_cast<int>(std::ceil(fl_width(label())));
      // Clears the frame's edge behind the caption, a pixel wider on each side, so it has to come
      // after the frame and before the text.
      fl_rectf(x() + Inset - 1, y(), TextWidth + 2, TextHeight, color());
      fl_color(labelcolor());
      fl_draw(label(), x() + Inset, y() + fl_height() - fl_descent());
    }
    for (int I = 0; I < children(); ++I) draw_child(*child(I));
    fl_pop_clip();
  }
};

TRadioGroupWidget& GroupOf(const TRadioGroup& Control) { return forms::WidgetAs<TRadioGroupWidget>(Control); }

}  // namespace

TRadioGroup::TRadioGroup(TComponent* Owner) : TControl(Owner) {
  Handle_ = forms::MakeWidget<TRadioGroupWidget>();
  ParentColor_ = true;
  ApplyColor();
  ApplyFont();
}

void TRadioGroup::SetItems(const TStrings& Value) {
  auto& Group = GroupOf(*this);
  TStrings Copy = Value;
  // Read before clear() deletes the buttons, since their values are what holds the choice. It is
  // set again at the end; an index past the end of a shorter new list leaves no item chosen.
  const int Selected = ItemIndex();
  Group.clear();
  Items_ = std::move(Copy);
  for (const auto& Item : Items_) {
    auto* Button = forms::MakeWidget<Fl_Round_Button>(0, 0, 0, 0);
    Button->type(FL_RADIO_BUTTON);
    Button->copy_label(Item.c_str());
    Button->selection_color(FL_FOREGROUND_COLOR);
    Group.add(Button);
  }
  ApplyColor();
  ApplyFont();
  ApplyBounds();
  SetItemIndex(Selected);
}

int TRadioGroup::ItemIndex() const noexcept {
  const auto& Group = GroupOf(*this);
  for (int I = 0; I < Group.children(); ++I)
    if (Group.Item(I).value() != 0) return I;
  return -1;
}

void TRadioGroup::SetItemIndex(int Value) {
  auto& Group = GroupOf(*this);
  // value() does not touch the sibling buttons, so each one is set here; -1 or an index out of
  // range turns them all off.
  for (int I = 0; I < Group.children(); ++I) Group.Item(I).value(I == Value ? 1 : 0);
  Group.redraw();
}

void TRadioGroup::ApplyBounds() {
  TControl::ApplyBounds();
  auto& Group = GroupOf(*this);
  const int N = Group.children();
  if (N == 0) return;
  // Below the caption line the items share the height evenly, one column.
  fl_font(Group.labelfont(), Group.labelsize());
  const int TextHeight = fl_height();
  const int Room = Group.h() - TextHeight - Scaled(5);
  const int Each = std::max(1, Room / N);
  // What the division leaves over is halved to centre the rows: height 105, text 14, Scaled(5) = 5
  // and four items give Room 86, Each 21 and 2 left over, so with Scaled(1) = 1 the first row
  // starts at 14 + 1 + 1 = 16.
  const int TopMargin = TextHeight + Scaled(1) + (Room - Each * N) / 2;
  const int Inset = Scaled(8);
  for (int I = 0; I < N; ++I)
    Group.child(I)->resize(Group.x() + Inset, Group.y() + TopMargin + I * Each,
                           std::max(1, Group.w() - Inset - Scaled(2)), Each);
}

void TRadioGroup::ApplyColor() {
  TControl::ApplyColor();
  auto& Group = GroupOf(*this);
  for (int I = 0; I < Group.children(); ++I) Group.child(I)->color(Group.color());
}

void TRadioGroup::ApplyFont() {
  TControl::ApplyFont();
  auto& Group = GroupOf(*this);
  for (int I = 0; I < Group.children(); ++I) {
    Fl_Widget* Item = Group.child(I);
    Item->labelfont(Group.labelfont());
    Item->labelsize(Group.labelsize());
    Item->labelcolor(Group.labelcolor());
  }
  ApplyBounds();  // the rows of the items depend on the caption's height
}

bool TRadioGroup::TakeFocus() {
  auto& Group = GroupOf(*this);
  if (!forms::CanFocus(Group) || Group.children() == 0) return false;
  // With nothing chosen the index -1 becomes 0, the first item, which exists because an empty
  // group has returned above.
  return Group.child(std::max(0, ItemIndex()))->take_focus() != 0;
}
