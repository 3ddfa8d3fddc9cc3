// The main window: a count, "kreiraj", the list, the four operations, "radi".
#pragma once

#include "platform/forms/Forms.h"

class TForm1 : public TForm {
 public:  // published: bound by name from the form description
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TEdit* Edit2 = nullptr;
  TRadioGroup* RadioGroup1 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TEdit* Edit5 = nullptr;
  TEdit* Edit6 = nullptr;
  TButton* Button2 = nullptr;
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);

 public:
  explicit TForm1(TComponent* Owner) : TForm(Owner) {}

  static constexpr const char* ResourceName = "TFORM1";
  static const TPublished Published;
};

extern TForm1* Form1;
