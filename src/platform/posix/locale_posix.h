#pragma once

namespace keldor {

// True when the user's locale (LC_ALL / LC_CTYPE / LANG) has the UTF-8 codeset.
bool LocaleIsUtf8();

}  // namespace keldor
