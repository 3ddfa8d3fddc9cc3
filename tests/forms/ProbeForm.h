// A small form class of the tests' own, with its own published fields and
// method, to load descriptions other than the program's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/Forms.h"

class TProbeForm : public TForm {
 public:  // published
  TButton* Go = nullptr;
  TEdit* Box = nullptr;
  void GoClick(TObject* /*Sender*/) {
    ++Clicks;
    if (Action) Action();
  }

 public:
  using TForm::TForm;
  int Clicks = 0;
  std::function<void()> Action;  // what GoClick does besides counting

  static inline const TPublished Published =
      TPublished().Field("Go", &TProbeForm::Go).Field("Box", &TProbeForm::Box).Method("GoClick", &TProbeForm::GoClick);

  // A description that loads: the button with its click, and the edit box. Plain
  // text, so that only the tests that alter it compile a JSON library.
  static constexpr std::string_view Description() {
    return R"({
      "object": "Probe", "class": "TProbeForm",
      "properties": {"Left": 40, "Top": 40, "Width": 240, "Height": 120, "Caption": "Probe"},
      "controls": [
        {"object": "Go", "class": "TButton",
         "properties": {"Left": 8, "Top": 8, "Width": 80, "Height": 25, "Caption": "go", "TabOrder": 0},
         "events": {"OnClick": "GoClick"}},
        {"object": "Box", "class": "TEdit",
         "properties": {"Left": 8, "Top": 48, "Width": 200, "Height": 21, "TabOrder": 1, "Text": "x"}}
      ]})";
  }
};
