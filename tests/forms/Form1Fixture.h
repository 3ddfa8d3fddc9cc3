// A fresh TForm1, built from its embedded description and shown, per test.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl_Group.H>

#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/fltk/ErrorBoxWatcher.h"
#include "tests/forms/Driver.h"
#include "window/Unit1.h"

class TForm1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm1>(nullptr);
    Form->LoadResource(TForm1::ResourceName, TForm1::Published);
    ShowForm(*Form);
  }
  void TearDown() override {
    SetErrorBoxWatcher({});
    Form.reset();
    Settle();
  }
  Fl_Window* Window() const { return WindowOf(Form.get()); }
  // The result boxes of the four items, in item order.
  TEdit* ResultBox(int Item) const {
    TEdit* const Boxes[] = {Form->Edit3, Form->Edit4, Form->Edit5, Form->Edit6};
    return Boxes[Item];
  }
  Fl_Widget* ItemWidget(int Item) const {
    return static_cast<Fl_Group*>(WidgetOf(Form->RadioGroup1))->child(Item);
  }
  // A click on an item's button, left of the result boxes that lie over its line.
  void ClickItem(int Item) const {
    Fl_Widget* W = ItemWidget(Item);
    ClickAt(Window(), W->x() + W->labelsize() / 2 + 2, W->y() + W->h() / 2);
  }
  // Types a count into Edit1 (after emptying it) and clicks "kreiraj".
  void Kreiraj(std::string_view Count) const {
    Form->Edit1->SetText("");
    Click(WidgetOf(Form->Edit1));
    TypeText(Count);
    Click(WidgetOf(Form->Button1));
  }

  std::unique_ptr<TForm1> Form;
};
