// Takes its arguments as the elements and prints MeanText(MeanValue()) of them,
// with the decimal separator this process read from its environment.
#include <unistd.h>

#include <string>
#include <vector>

#include "numbers/Numbers.h"
#include "platform/rtl/SysUtils.h"
#include "tests/numbers/ElementsFixture.h"

int main(int argc, char** argv) {
  std::vector<int32_t> Values;
  for (int I = 1; I < argc; ++I) Values.push_back(StrToInt(argv[I]));
  SetElements(Values);
  const std::string Text = MeanText(MeanValue());
  return write(STDOUT_FILENO, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size()) ? 0 : 1;
}
