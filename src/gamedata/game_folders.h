// What tells a game folder from any other.
#pragma once

namespace keldor {

// The settings file of the engine, in the top folder of every installed game:
// what tells a game folder from any other.
inline constexpr char kGameExeIni[] = "GAMEEXE.INI";

}  // namespace keldor
