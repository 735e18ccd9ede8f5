// The floor a conversion is measured against: LZO1X-999 alone, on one
// thread, over every file of a folder (the entries of a package, extracted).
// Prints the number of files and bytes it compressed.
#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lzo_floor FOLDER\n");
    return 2;
  }
  if (lzo_init() != LZO_E_OK) return 1;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<unsigned char> work(LZO1X_999_MEM_COMPRESS), out;
  unsigned long long total_in = 0, total_out = 0;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.resize(data.size() + data.size() / 16 + 64 + 3);
    lzo_uint out_length = 0;
    lzo1x_999_compress(data.data(), data.size(), out.data(), &out_length, work.data());
    total_in += data.size();
    total_out += out_length;
  }
  std::printf("%zu files, %llu bytes -> %llu bytes\n", files.size(), total_in, total_out);
  return 0;
}
