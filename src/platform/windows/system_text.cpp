/*
 * Converts names between the program's Shift-JIS form and UTF-16, and fits long paths for the file
 * system calls. Both path functions convert first, then compare the UTF-16 length with the same
 * limit. SystemPath may allocate and lets the system make the path absolute; SystemPathInto stays
 * within the caller's buffer and prefixes only a drive path.
 */
#include "platform/windows/system_text.h"

#include <span>
#include <vector>

#include "base/cp932.h"

namespace keldor {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

// CreateDirectoryW takes the least: room for an 8.3 name after the folder.
constexpr size_t kShortPathLimit = MAX_PATH - 12;

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

// The first call gives the size needed, the second fills the buffer and gives the length without
// the NUL. If either fails, the path comes back as it was.
std::wstring FullPathOf(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<wchar_t> full(needed + 1);
  const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return path;
  return std::wstring(full.data(), length);
}

}  // namespace

std::wstring WideOf(std::string_view native) {
  const std::u16string utf16 = Cp932CarriedToUtf16(native);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string NativeOf(std::wstring_view wide) {
  return Utf16ToCp932Carried(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::wstring SystemPath(std::string_view native) {
  std::wstring wide = WideOf(native);
  if (wide.size() < kShortPathLimit || wide.starts_with(kLongPrefix)) return wide;
  // The "\\?\" form is taken literally: no "/" and no "." or ".." in it.
  const std::wstring full = FullPathOf(wide);
  // A share drops its two leading backslashes: "\\server\share" becomes "\\?\UNC\server\share".
  if (full.starts_with(L"\\\\")) return std::wstring(kLongUncPrefix) + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

size_t SystemPathInto(std::string_view native, wchar_t* out, size_t capacity) {
  if (capacity == 0) return 0;
  const size_t room = capacity - 1;  // the terminating NUL
  std::span<char16_t> all(reinterpret_cast<char16_t*>(out), room);
  size_t length = Cp932CarriedToUtf16(native, all);
  const bool drive_path = length >= 3 && out[1] == L':' && (out[2] == L'\\' || out[2] == L'/');
  if (length >= kShortPathLimit && drive_path && length + kLongPrefix.size() <= room) {
    // Source and target overlap by all but four units, so the copy runs from the end; from the
    // front it would overwrite units not yet moved.
    for (size_t i = length; i-- > 0;) out[i + kLongPrefix.size()] = out[i] == L'/' ? L'\\' : out[i];
    for (size_t i = 0; i < kLongPrefix.size(); ++i) out[i] = kLongPrefix[i];
    length += kLongPrefix.size();
  }
  out[length] = L'\0';
  return length;
}

}  // namespace keldor
