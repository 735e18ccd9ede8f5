// The tests' main: the console set up as the program's main sets it up.
#include <gtest/gtest.h>

#include "platform/console.h"

int main(int argc, char** argv) {
  keldor::SetUpConsole();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
