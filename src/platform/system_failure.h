// The failure of the system call just made, as the error a result carries.
// Only the platform's own files call it, straight after the call that
// failed: the reason travels inside the result from there, so no caller
// reads the system's error state later, after other calls have changed it.
#pragma once

#include "base/result.h"

namespace keldor {

// The system's words for why the last file or folder call failed, and
// kNotFound when the file or folder is not there.
Error LastSystemFailure();

// The same in parts: the system's words, and whether the call failed
// because the file or folder is not there.
std::string LastSystemError();
bool LastSystemErrorIsNotFound();

}  // namespace keldor
