// The application's default error report: the exception's message in the
// modal error box, whatever was thrown.
#include <new>
#include <string>
#include <string_view>

#include "platform/forms/Backend.h"
#include "platform/rtl/MemoryManager.h"

void TApplication::HandleException(TObject* /*Sender*/) {
  try {
    try {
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
  // The box shows the exception's own message, which may quote a text of any
  // length: a view of it, not a copy.
  std::string OutOfMemory;
  std::string_view Message;
  if (const auto* Own = dynamic_cast<const Exception*>(&E)) Message = Own->Message();
  else if (dynamic_cast<const std::bad_alloc*>(&E) != nullptr) Message = OutOfMemory = EOutOfMemory().Message();
  else Message = E.what();
  // What was freed on the way here (the text the message quotes, as the
  // handler read it) is not kept for reuse while the box is open.
  if (Message.size() >= LargeTransient) ReleaseFreedStorage();
  const int Ppi = MainForm_ != nullptr ? MainForm_->PixelsPerInch() : forms::ScreenDensity();
  forms::ShowErrorBox(Title_, Message, forms::ErrorBoxEnding(Message), Ppi);
}
