// A fresh TForm1, built from its embedded description and shown, per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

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

  std::unique_ptr<TForm1> Form;
};
