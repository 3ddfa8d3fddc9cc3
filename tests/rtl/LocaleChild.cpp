// Prints the regional decimal separator as the process reads it at start-up, a
// line break, and the text of one and a half in the general format.
#include <unistd.h>

#include <string>

#include "platform/rtl/SysUtils.h"

int main() {
  const std::string Text = DecimalSeparator() + "\n" + FloatToStr(1.5);
  return write(STDOUT_FILENO, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size()) ? 0 : 1;
}
