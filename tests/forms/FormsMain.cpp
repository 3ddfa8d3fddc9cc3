// The window tests run in a display of their own (tests/with-xvfb.sh), with the
// application initialized as the program initializes it.
#include <gtest/gtest.h>

#include "platform/forms/Forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Application->Initialize();
  return RUN_ALL_TESTS();
}
