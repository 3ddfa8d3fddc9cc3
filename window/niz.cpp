// The program: initialize, create the main window, run until it is closed.
#include "platform/forms/Forms.h"
#include "window/Unit1.h"

int main() {
  Application->SetWindowClass("niz");
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
