// TForm1 as designed: what its description must build, to compare with what
// the loader built.
#pragma once

#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/forms/Driver.h"
#include "window/Unit1.h"

struct TDesigned {
  const char* Name;
  const char* Class;
  TRect Rect;
  int TabOrder;  // -1: none
  const char* Caption;
};

// The window's controls as designed, in the order of the description.
inline const TDesigned Designed[] = {
    {"Label1", "TLabel", {32, 24, 119, 13}, -1, "unesi broj elemenata niza"},
    {"Edit1", "TEdit", {176, 24, 41, 21}, 0, ""},
    {"Button1", "TButton", {328, 24, 73, 25}, 1, "kreiraj"},
    {"Edit2", "TEdit", {24, 80, 617, 21}, 2, ""},
    {"RadioGroup1", "TRadioGroup", {32, 160, 553, 137}, 3, "odaberi "},
    {"Edit3", "TEdit", {160, 184, 401, 21}, 4, ""},
    {"Edit4", "TEdit", {512, 208, 49, 21}, 5, ""},
    {"Edit5", "TEdit", {512, 232, 49, 21}, 6, ""},
    {"Edit6", "TEdit", {512, 264, 49, 21}, 7, ""},
    {"Button2", "TButton", {48, 368, 137, 41}, 8, "radi"},
};

// The items of RadioGroup1, in order.
inline const std::vector<std::string> DesignedItems = {"opadajuci redosled", "zbir deljivih sa 3 na parnim mestima",
                                                       "max na neparnim mestima", "srednja vrednost niza"};

inline std::string ClassOf(TControl* C) {
  if (dynamic_cast<TLabel*>(C) != nullptr) return "TLabel";
  if (dynamic_cast<TEdit*>(C) != nullptr) return "TEdit";
  if (dynamic_cast<TButton*>(C) != nullptr) return "TButton";
  if (dynamic_cast<TRadioGroup*>(C) != nullptr) return "TRadioGroup";
  return "?";
}

// Each result box's middle lies in the row of the item whose result it shows.
inline void ExpectBoxesOnTheLinesOfTheirItems(const TForm1& Form) {
  auto* Group = static_cast<Fl_Group*>(WidgetOf(Form.RadioGroup1));
  ASSERT_EQ(Group->children(), 4);
  const TEdit* Boxes[] = {Form.Edit3, Form.Edit4, Form.Edit5, Form.Edit6};
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    const TRect Box = RectOf(WidgetOf(Boxes[I]));
    const TRect Item = RectOf(Group->child(I));
    const int Middle = Box.Top + Box.Height / 2;
    EXPECT_GE(Middle, Item.Top);
    EXPECT_LT(Middle, Item.Top + Item.Height);
  }
}
