// Our profile-file reader against the Windows profile functions it imitates.
//
// Every row is a settings file, a key and a buffer size, with what Windows'
// GetPrivateProfileStringA leaves in the buffer and what
// GetPrivateProfileIntA returns. Everywhere our reader must give exactly
// that; on Windows the real functions run on the same file and must give it
// too, so a difference between the two shows up as a failing row.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "base/profile_text.h"
#include "support/temp_folder.h"
#include "support/test_names.h"

#ifdef _WIN32
#include <cstring>
#include <vector>

#include "platform/windows/windows_api.h"
#endif

namespace keldor {
namespace {

using testing::TempFolder;

struct ProfileCase {
  const char* description;
  std::string text;  // the file's bytes
  const char* section;
  const char* key;
  size_t buffer_size;
  std::string value;  // what the String function leaves in the buffer
  uint32_t number;    // what the Int function returns
  // Where Wine (8.0) gives something else than Windows' documented result,
  // Wine's value; the row says why the documented result is taken as right.
  std::optional<std::string> wine_value = std::nullopt;
};

void PrintTo(const ProfileCase& row, std::ostream* out) { *out << row.description; }

// A row for key A of section K in a 260-byte buffer.
ProfileCase Row(const char* description, std::string text, std::string value, uint32_t number, const char* key = "A",
                size_t buffer_size = 260) {
  return ProfileCase{description, std::move(text), "K", key, buffer_size, std::move(value), number};
}

// A row whose file is "[K]" and one line "A=<written>".
ProfileCase Number(const char* written, uint32_t number) {
  return Row(written, std::string("[K]\r\nA=") + written + "\r\n", written, number);
}

const ProfileCase kCases[] = {
    // Blanks, line ends, comments.
    Row("plain CRLF", "[K]\r\nA=Game\r\nB=2\r\n", "Game", 0),
    Row("plain LF", "[K]\nA=12\nB=2\n", "12", 12),
    Row("CR alone ends a line", "[K]\rA=12\rB=3\r", "3", 3, "B"),
    Row("no line end at the end", "[K]\nA=last", "last", 0),
    Row("blanks around key and value", "[K]\n  A \t=\t  a b  \t\n", "a b", 0),
    Row("blanks inside the brackets", "[ K ]\nA=1\n", "1", 1),
    Row("Ctrl+Z is a blank", "[K]\r\nA=x\x1A\r\n\x1A", "x", 0),
    Row("UTF-8 mark before the first section", "\xEF\xBB\xBF[K]\nA=1\n", "1", 1),
    Row("comment line", "[K]\n;A=1\nA=2\n", "2", 2),
    Row("a semicolon after a value is part of it", "[K]\nA=1 ; note\n", "1 ; note", 1),
    Row("text after the section's bracket", "[K] ; note\nA=1\n", "1", 1),
    Row("equals sign inside the value", "[K]\nA=b=c\n", "b=c", 0),
    // Quotes.
    Row("double quotes keep inner blanks", "[K]\nA= \"  x  \" \n", "  x  ", 0),
    Row("single quotes", "[K]\nA='q'\n", "q", 0),
    Row("quotes that do not pair", "[K]\nA=\"abc'\n", "\"abc'", 0),
    Row("an opening quote alone", "[K]\nA=\"abc\n", "\"abc", 0),
    Row("one quote", "[K]\nA=\"\n", "\"", 0),
    Row("empty quotes", "[K]\nA=\"\"\n", "", 0),
    Row("quotes inside the value", "[K]\nA=a\"b\"\n", "a\"b\"", 0),
    Row("quoted number", "[K]\nA=\"42\"\n", "42", 42),
    Row("quoted value cut", "[K]\nA=\"abcdef\"\n", "abc", 0, "A", 4),
    // Windows documents that the marks are discarded and the string cut to
    // the buffer. Wine drops one more byte when the value without its marks
    // fills the buffer exactly.
    ProfileCase{"quoted value that fills the buffer", "[K]\nA=\"abcd\"\n", "K", "A", 5, "abcd", 0, "abc"},
    // Names.
    Row("section and key in another case", "[k]\na=x\n", "x", 0),
    Row("key missing", "[K]\nB=1\n", "", 0),
    Row("section missing", "[L]\nA=1\n", "", 0),
    Row("key in another section", "[L]\nA=1\n[K]\nB=1\n", "", 0),
    Row("key before any section", "A=1\n[K]\nB=1\n", "", 0),
    Row("key without equals sign", "[K]\nA\nA=2\n", "", 0),
    Row("key standing twice: the first counts", "[K]\nA=1\nA=2\n", "1", 1),
    Row("key standing twice, the first empty", "[K]\nA=\nA=2\n", "", 0),
    Row("section standing twice: only the first is read", "[K]\nA=1\n[L]\n[k]\nA=2\nB=3\n", "", 0, "B"),
    Row("a bracket line without its closing bracket is no section", "[K]\nA=1\n[L\nB=2\n", "2", 2, "B"),
    Row("nor does it open one", "[K\nA=1\n", "", 0),
    // Cut at the buffer size: bytes, also inside a double-byte character.
    Row("cut to the buffer", "[K]\nA=NORMAL\n", "NORM", 0, "A", 5),
    Row("buffer of one byte", "[K]\nA=NORMAL\n", "", 0, "A", 1),
    Row("Shift-JIS value kept as bytes", "[K]\nA=\x95\xCF\x8A\xB7\n", "\x95\xCF\x8A\xB7", 0),
    // Windows documents the cut as the buffer's size less one byte, which is
    // also the settings' rule. Wine drops the half character and leaves that
    // byte of the buffer as it was.
    ProfileCase{"cut inside a double-byte character", "[K]\nA=\x82\xA0\x82\xA2\x82\xA4\n", "K", "A", 4, "\x82\xA0\x82",
                0, "\x82\xA0"},
    // Signs, bases, big numbers.
    Number("1601", 1601),
    Number("+7", 7),
    Number("-1", 4294967295u),
    Number("- 5", 0),
    Number("12abc", 12),
    Number("1.5", 1),
    Number("09", 9),
    Number("abc", 0),
    Number("67136", 67136),
    Number("4294967297", 1),
    Number("99999999999", 1215752191),
    Number("0x640", 1600),
    Number("0x1fG", 31),
    Number("0X640", 0),
    Number("-0x10", 4294967280u),
    Number("0o17", 15),
    Number("0b101", 5),
    Number("0b102", 2),
    Number("0x", 0),
};

class ProfileFiles : public ::testing::TestWithParam<ProfileCase> {
 protected:
  TempFolder folder_;
};

#ifdef _WIN32

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The real functions, called as the settings reader's contract describes:
// default "", a buffer of the row's size. The buffer is dirty before the call
// and a guard follows it, so a missing NUL or a write past the size shows.
// Where Wine leaves bytes unwritten, the buffer starts zeroed, as in our
// Windows form.
void ExpectWindowsFunctions(const ProfileCase& row, const std::string& path) {
  const bool wine_row = RunningUnderWine() && row.wine_value;
  const char fill = wine_row ? '\0' : '\x7F';
  constexpr size_t kGuard = 8;
  std::vector<char> buffer(row.buffer_size + kGuard, fill);
  DWORD length = GetPrivateProfileStringA(row.section, row.key, "", buffer.data(), static_cast<DWORD>(row.buffer_size),
                                          path.c_str());
  std::string text(buffer.data(), strnlen(buffer.data(), row.buffer_size));
  ASSERT_LT(text.size(), row.buffer_size) << "no NUL in the buffer";
  for (size_t i = row.buffer_size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], fill) << "written past the buffer";
  if (!wine_row) {
    EXPECT_EQ(length, text.size()) << "the length returned";
  }
  // Wine's own value where it has one; a cut inside a double-byte character
  // is Wine's only where the system code page has such characters (932), so
  // under another one Wine gives the documented value there.
  const bool documented_under_wine = wine_row && GetACP() != 932 && text == row.value;
  EXPECT_EQ(text, wine_row && !documented_under_wine ? *row.wine_value : row.value) << "GetPrivateProfileStringA";
  EXPECT_EQ(GetPrivateProfileIntA(row.section, row.key, 0, path.c_str()), row.number) << "GetPrivateProfileIntA";
}

#endif

TEST_P(ProfileFiles, ReadAsWindowsReadsThem) {
  const ProfileCase& row = GetParam();
  SCOPED_TRACE(row.description);
  EXPECT_EQ(ProfileStringFromText(row.text, row.section, row.key, row.buffer_size), row.value);
  EXPECT_EQ(ProfileIntFromText(row.text, row.section, row.key), row.number);

#ifdef _WIN32
  // The program reads settings with our reader on every system (the real
  // functions read a file in the system's code page, which need not be 932).
  ExpectWindowsFunctions(row, std::filesystem::path(folder_.Write("settings.kcf", row.text)).string());
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileFiles, ::testing::ValuesIn(kCases), testing::NameFromDescription());

#ifdef _WIN32
// What our reader gives for no text at all, the system gives for no file.
TEST(ProfileFile, MissingFileReadsAsEmpty) {
  TempFolder folder;
  const std::string path = (std::filesystem::path(folder.path()) / "missing.kcf").string();
  EXPECT_EQ(ProfileStringFromText("", "KELDORSET", "TITLESTR", 32), "");
  EXPECT_EQ(ProfileIntFromText("", "KELDORSET", "RUNVERS"), 0u);
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileStringA("KELDORSET", "TITLESTR", "", buffer, sizeof buffer, path.c_str()), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(GetPrivateProfileIntA("KELDORSET", "RUNVERS", 0, path.c_str()), 0u);
}
#endif

}  // namespace
}  // namespace keldor
