// Writes the sample game (see tests/support/sample_game.h) into the folder
// given, for tools/run-sample.sh and anyone who wants to look at its files;
// with --japanese, the game named in Japanese (tests/support/japanese_game.h)
// and its settings file, for the legs that hold every form to one package.
#include <cstdio>
#include <cstring>

#include "support/japanese_game.h"
#include "support/sample_game.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--japanese") == 0) {
    if (!keldor::testing::WriteJapaneseGame(argv[2], argv[3])) {
      std::fprintf(stderr, "make_sample: cannot write the Japanese game into '%s'\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample GAME_DIR\n       make_sample --japanese GAME_DIR SETTINGS_FILE\n");
    return 2;
  }
  if (!keldor::testing::WriteSampleGame(argv[1])) {
    std::fprintf(stderr, "make_sample: cannot write the sample game into '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
