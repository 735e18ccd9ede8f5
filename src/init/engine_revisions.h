// The engine revision (the settings' RUNVERS) a game needs: by the registry
// name its GAMEEXE.INI gives, else by the engine program in its folder, else
// the revision of the most common engine program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldor {

inline constexpr int16_t kDefaultRevision = 1613;

// A file at the top of the game folder: its name (CP932) and size in bytes.
struct TopLevelFile {
  std::string name;
  uint64_t size = 0;
};

struct RevisionChoice {
  int16_t runvers = kDefaultRevision;
  std::string reason;  // English, for the user (the registry name in CP932)
};

// `regname` is #REGNAME's value with its quotes removed, when there is one.
RevisionChoice ChooseEngineRevision(const std::optional<std::string>& regname, const std::vector<TopLevelFile>& files);

}  // namespace keldor
