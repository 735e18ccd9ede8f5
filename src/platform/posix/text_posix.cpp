#include <iconv.h>

#include <cerrno>

#include "platform/text.h"

namespace keldor {

std::string Cp932ToUtf8(std::string_view cp932) {
  bool plain_ascii = true;
  for (unsigned char c : cp932) plain_ascii = plain_ascii && c < 0x80;
  if (plain_ascii) return std::string(cp932);

  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(cp932);

  std::string out;
  out.reserve(cp932.size() * 3 / 2 + 8);
  char* in = const_cast<char*>(cp932.data());
  size_t in_left = cp932.size();
  char buffer[1024];
  while (in_left > 0) {
    char* write = buffer;
    size_t write_left = sizeof buffer;
    size_t result = iconv(converter, &in, &in_left, &write, &write_left);
    out.append(buffer, static_cast<size_t>(write - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      // Not CP932 here (EILSEQ, or a lead byte cut at the end): keep the byte.
      out.push_back(*in);
      ++in;
      --in_left;
    }
  }
  iconv_close(converter);
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(utf8.size() + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* write = out.data();
  size_t write_left = out.size();
  // Every CP932 form is at most as long as its UTF-8 form, so one call does.
  size_t result = iconv(converter, &in, &in_left, &write, &write_left);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - write_left);
  return out;
}

}  // namespace keldor
