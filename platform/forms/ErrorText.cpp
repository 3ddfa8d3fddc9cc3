// The error box's text: the message and the period the application's report adds.
#include <string>
#include <string_view>

#include "platform/forms/Backend.h"

std::string_view forms::ErrorBoxEnding(std::string_view Message) noexcept {
  return !Message.empty() && static_cast<unsigned char>(Message.back()) > '.' ? "." : "";
}

std::string ErrorBoxText(std::string_view Message) {
  std::string Text(Message);
  Text += forms::ErrorBoxEnding(Message);
  return Text;
}
