#include "init/engine_revisions.h"

#include <array>

#include "base/name_case.h"
#include "base/text_format.h"

namespace keldor {

namespace {

struct KnownGame {
  std::string_view regname;  // CP932, compared whole and as written
  int16_t runvers;
};

// Games whose registry name tells their engine revision, as public research
// on the engine records them. Two names hold Japanese text: Mebius\ + 絶望 and
// 13CM\ + フロレアール, here in CP932.
constexpr std::array<KnownGame, 29> kKnownGames = {{
    {"BONBEE\\RIBBON2", 1704},
    {"Mebius\\\x90\xE2\x96\x5D", 1704},
    {"KEY\\KANON_DEMO", 1613},
    {"KEY\\KANON", 1613},
    {"KEY\\KANON_ALL", 1713},
    {"KEY\\AIR", 1714},
    {"KEY\\DEMO\\AIR_01", 1713},
    {"RAM\\NEGAI", 1613},
    {"RAM\\KOIGOKORO", 1714},
    {"OTHERWISE\\SENSEOFF", 1713},
    {"OZ_PROJECT\\BABYFACE", 1713},
    {"SAGAPLANETS\\P_HEART", 1713},
    {"SAGAPLANETS\\DEMO\\REN", 1714},
    {"13CM\\SUKI", 1604},
    {"13CM\\\x83\x74\x83\x8D\x83\x8C\x83\x41\x81\x5B\x83\x8B", 1613},
    {"13CM\\DEVOTE", 1704},
    {"13CM\\LEMON", 1713},
    {"13CM\\SHIMAI", 1714},
    {"13CM\\NYUIN", 1613},
    {"ZERO\\IINARI\\", 1713},
    {"ZERO\\BALLET\\", 1613},
    {"ZERO\\RYO_DOU", 1714},
    {"MANBOU\\MIND", 1613},
    {"FLADY\\MAYAKU", 1604},
    {"G-PANDA\\MAMAHAHA", 1714},
    {"G-PANDAMAMAHAHA", 1714},
    {"CRAFT\\FLOWERS", 1604},
    {"SIRIUS\\HIME", 1714},
    {"REX\\HAKO", 1714},
}};

// Engine programs that tell the revision by their size, tried in this order:
// a build at least `size_from` bytes long is the later revision.
struct EngineProgram {
  std::string_view name;
  uint64_t size_from;
  int16_t larger;
  int16_t smaller;
};

constexpr std::array<EngineProgram, 3> kEnginePrograms = {{
    {"AVG3217D.EXE", 330000, 1714, 1704},
    {"AVG3217M.EXE", 310000, 1714, 1713},
    {"AVG3216D.EXE", 280000, 1613, 1604},
}};

}  // namespace

RevisionChoice ChooseEngineRevision(const std::optional<std::string>& regname, const std::vector<TopLevelFile>& files) {
  if (regname) {
    for (const KnownGame& game : kKnownGames) {
      if (game.regname == *regname) {
        return {game.runvers, "#REGNAME " + *regname + " is a game known to need it"};
      }
    }
  }
  for (const EngineProgram& program : kEnginePrograms) {
    for (const TopLevelFile& file : files) {
      if (!SameName(file.name, program.name)) continue;
      const bool larger = file.size >= program.size_from;
      return {larger ? program.larger : program.smaller,
              FormatText("the engine program %s is %llu bytes (%s %llu)", file.name.c_str(), Ull(file.size),
                         larger ? "at least" : "less than", Ull(program.size_from))};
    }
  }
  std::string why = regname ? "#REGNAME " + *regname + " is not in the table of known games" : "no #REGNAME";
  return {kDefaultRevision,
          why + " and no AVG3217D/AVG3217M/AVG3216D program: the revision of AVG3216M.EXE, the most common"};
}

}  // namespace keldor
