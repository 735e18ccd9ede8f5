// Names through the Windows form: whatever the system's code page (the
// Windows leg runs these under a Japanese and an English locale), a name
// the settings write in Shift-JIS reaches the system as its Unicode name,
// and a name the system gives comes back as the game knows it.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "platform/chosen_paths.h"
#include "platform/console.h"
#include "platform/directory_scan.h"
#include "platform/exclusive_file.h"
#include "platform/file_handles.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "platform/windows/system_text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/test_names.h"

namespace keldor {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A 300-character path below the temporary folder: folders of 60 Japanese
// characters each (ソ and 表 among them, whose Shift-JIS forms end in 0x5C).
std::wstring LongFolders() {
  std::wstring one;
  while (one.size() < 60) one += L"長いソ表のフォルダ";
  return one + L"\\" + one + L"\\" + one + L"\\" + one + L"\\" + one;
}

struct NameRow {
  const char* description;
  std::wstring folder;  // as the system names it
  std::wstring file;
  std::optional<std::string> game;  // the file's path in Shift-JIS; none without a form
};

void PrintTo(const NameRow& row, std::ostream* out) { *out << row.description; }

const NameRow kNames[] = {
    {"japanese game folder", L"ゲーム\\カノン", L"GAMEEXE.INI", "\x83Q\x81[\x83\x80\\\x83J\x83m\x83\x93\\GAMEEXE.INI"},
    {"japanese title with trail bytes 0x5C", L"ソナタ表", L"表.PAK", "\x83\x5C\x83i\x83^\x95\x5C\\\x95\x5C.PAK"},
    {"listing name without a Shift-JIS form", L"Zo\u00EB", L"caf\u00E9.TXT", std::nullopt},
    {"path of 300 characters", LongFolders(), L"ソ.TXT", NativeOf(LongFolders() + L"\\ソ.TXT")},
    // 〜 as a Mac or a CD names it: 0x8160, which Windows reads as ～.
    {"wave dash of another system", L"wave", L"a\u301Cb.TXT",
     "wave\\a\x81\x60"
     "b.TXT"},
};

// The system's own calls, on its own long form of the path.
std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

void MakeSystemFile(const std::wstring& path, std::string_view bytes) {
  for (size_t cut = path.find(L'\\', 3); cut != std::wstring::npos; cut = path.find(L'\\', cut + 1)) {
    CreateDirectoryW(Long(path.substr(0, cut)).c_str(), nullptr);
  }
  HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The file's size, or none when there is no such file.
std::optional<uint64_t> SystemFileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Long(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// The temporary folder's absolute path, without its last separator.
std::wstring BaseOf(const TempFolder& temp) {
  std::wstring base = fs::absolute(fs::path(temp.path())).lexically_normal().wstring();
  while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  return base;
}

class WindowsNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(WindowsNames, ReachTheSystemAndComeBack) {
  const NameRow& row = GetParam();
  TempFolder temp;
  const std::wstring system_base = BaseOf(temp);
  const std::string base = NativeOf(system_base) + "\\";

  // Made by the system under its Unicode name ...
  MakeSystemFile(system_base + L"\\" + row.folder + L"\\" + row.file, "12345");

  // ... found by the name the game knows, and listed under it.
  const std::string folder = base + NativeOf(row.folder) + "\\";
  if (row.folder.size() > MAX_PATH) {
    EXPECT_GT(WideOf(folder).size(), 300u);
  }
  std::unique_ptr<DirectoryListing> listing = ListDirectory(folder + "*");
  ASSERT_NE(listing, nullptr);
  std::optional<DirectoryEntry> entry;
  while ((entry = listing->Next()) && entry->is_directory) {
  }
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->has_shift_jis_form, row.game.has_value());
  if (row.game) {
    EXPECT_EQ(base + *row.game, folder + entry->name);
  }
  // A name without a Shift-JIS form is still the file's name to open.
  Result<InputFile> found = OpenInputFile(folder + entry->name);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 5u);
  EXPECT_EQ(AbsoluteFolderPath(folder), folder);

  // Made by the program: the package as the builder makes it, under a
  // temporary name first, ends under the Unicode name.
  const std::string again = base + "again\\" + NativeOf(row.folder);
  ASSERT_TRUE(CreateFolders(again));
  const std::string made = again + "\\" + NativeOf(row.file);
  {
    Result<ExclusiveFile> opened = ExclusiveFile::Create(made + ".tmp");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(opened->Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("abc"), 3)));
    EXPECT_TRUE(opened->Close());
  }
  ASSERT_TRUE(ReplaceFileDurably(made + ".tmp", made));
  const std::wstring made_by_system = system_base + L"\\again\\" + WideOf(NativeOf(row.folder + L"\\" + row.file));
  EXPECT_EQ(SystemFileSize(made_by_system), 3u);
  EXPECT_TRUE(PathTaken(made));
  EXPECT_TRUE(RemoveFile(made));
  EXPECT_FALSE(SystemFileSize(made_by_system));
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsNames, ::testing::ValuesIn(kNames), testing::NameFromDescription());

// init names the game's sub-folders in its settings: one whose name has no
// Shift-JIS form cannot be written there.
TEST(WindowsNames, SubfoldersWithoutAShiftJisFormAreLeftOut) {
  TempFolder temp;
  MakeSystemFile(BaseOf(temp) + L"\\Zo\u00EB\\a.TXT", "a");
  MakeSystemFile(BaseOf(temp) + L"\\ソ\\b.TXT", "b");
  EXPECT_EQ(ListSubfolders(NativeOf(BaseOf(temp))).names, std::vector<std::string>{"\x83\x5C"});
}

// The interrupt handler makes the system's form of a path without
// allocating; a long one in the "\\?\" form, so that it deletes there too.
TEST(WindowsNames, InterruptHandlersFormOfAPath) {
  TempFolder temp;
  const std::wstring file = BaseOf(temp) + L"\\" + LongFolders() + L"\\表.PAK.tmp";
  MakeSystemFile(file, "x");
  wchar_t wide[4200];
  const size_t length = SystemPathInto(NativeOf(file), wide, std::size(wide));
  EXPECT_EQ(std::wstring(wide, length), Long(file));
  EXPECT_TRUE(DeleteFileW(wide));
  EXPECT_FALSE(SystemFileSize(file));

  const std::string short_path = "C:\\\x83\x5C\\a.txt";  // C:\ソ\a.txt stays as it is
  EXPECT_EQ(std::wstring(wide, SystemPathInto(short_path, wide, std::size(wide))), L"C:\\ソ\\a.txt");
  EXPECT_EQ(SystemPathInto(short_path, wide, 4), 3u);  // cut to the buffer, with its NUL
  EXPECT_EQ(std::wstring(wide), L"C:\\");
}

// Into a pipe or a file the console lines keep their Shift-JIS bytes, and the
// Japanese title and package name come out whole on any code page.
TEST(WindowsConsole, PipeGetsShiftJisBytes) {
  TempFolder temp;
  const std::string base = NativeOf(BaseOf(temp)) + "\\";
  const std::string game = base + "\x83Q\x81[\x83\x80\\";  // ゲーム
  const std::string title = "\x83\x5C\x83i\x83^\x95\x5C";  // ソナタ表
  ASSERT_TRUE(CreateFolders(game));
  Result<OutputFile> ini = OpenOutputFile(game + "GAMEEXE.INI");
  ASSERT_TRUE(ini && ini->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("x"), 1)) && ini->Close());
  const std::string settings_text =
      "[KELDORSET]\r\nTITLESTR=" + title + "\r\nFILENAME=\x95\x5C.PAK\r\n" +
      "RUNVERS=1601\r\nGRPBITS=16\r\nMSKBITS=8\r\nTYPE_00=NORM\r\nFILE_00=GAMEEXE.INI\r\n";
  Result<OutputFile> settings = OpenOutputFile(base + "s.kcf");
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->Write(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(settings_text.data()), settings_text.size())));
  ASSERT_TRUE(settings->Close());

  testing::ProgramResult result = testing::RunKeldor("convert " + testing::Quote(base + "s.kcf") + " " +
                                                     testing::Quote(game) + " -o " + testing::Quote(base + "out"));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("  " + title + " / \x95\x5C.PAK\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Converting " + game + "GAMEEXE.INI (NORM)\n"), std::string::npos) << result.out;
  EXPECT_TRUE(SystemFileSize(BaseOf(temp) + L"\\out\\ソナタ表\\表.PAK"));
}

// On a console the same bytes arrive as characters. Wine without a display
// gives no console screen to read back (the test skips there); the Windows
// leg runs keldor.exe on a pseudo terminal instead, where Wine's console
// passes the characters on.
TEST(WindowsConsole, ConsoleGetsCharacters) {
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console can be had here";
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, screen);
  CONSOLE_SCREEN_BUFFER_INFO before{};
  const bool readable = GetConsoleScreenBufferInfo(screen, &before) != 0;
  // ソナタ表 ～ in Shift-JIS.
  MakeStandardConsole()->Write("keldor console check: \x83\x5C\x83i\x83^\x95\x5C \x81\x60\n");
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  wchar_t shown[32] = {};
  DWORD read = 0;
  const bool read_back =
      readable && ReadConsoleOutputCharacterW(screen, shown, 28, before.dwCursorPosition, &read) && read == 28;
  CloseHandle(screen);
  FreeConsole();
  if (!read_back) GTEST_SKIP() << "this console keeps no screen to read back";
  EXPECT_EQ(std::wstring(shown, read), L"keldor console check: ソナタ表 ～");
}

}  // namespace
}  // namespace keldor
#endif
