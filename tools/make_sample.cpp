// Writes the sample game (see tests/support/sample_game.h) into the folder
// given, for tools/run-sample.sh and anyone who wants to look at its files.
#include <cstdio>

#include "support/sample_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample GAME_DIR\n");
    return 2;
  }
  if (!keldor::testing::WriteSampleGame(argv[1])) {
    std::fprintf(stderr, "make_sample: cannot write the sample game into '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
