#pragma once

namespace keldor {

// True when the user's locale (LC_ALL / LC_CTYPE / LANG) has the UTF-8
// codeset, as SetUpConsole found it; false before it ran.
bool LocaleIsUtf8();

}  // namespace keldor
