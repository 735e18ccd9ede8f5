#include "support/run_program.h"

#ifdef _WIN32
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/temp_folder.h"

namespace keldor::testing {

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32

// The arguments split as a POSIX shell splits them when only quotes are
// special, so that one test text runs the program on both systems.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        current.push_back(c);
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_argument = true;
    } else if (c == ' ' || c == '\t') {
      if (in_argument) arguments.push_back(current);
      current.clear();
      in_argument = false;
    } else {
      current.push_back(c);
      in_argument = true;
    }
  }
  if (in_argument) arguments.push_back(current);
  return arguments;
}

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled where they stand before a quote.
std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == '\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, '\\');
      break;
    }
    if (argument[i] == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    quoted.push_back(argument[i]);
  }
  quoted.push_back('"');
  return quoted;
}

HANDLE OpenForChild(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Run(const std::string& arguments, const std::filesystem::path& out, const std::filesystem::path& err) {
  std::string program = std::filesystem::absolute(KELDOR_BINARY).string();
  std::string command_line = QuoteArgument(program);
  for (const std::string& argument : SplitArguments(arguments)) command_line += " " + QuoteArgument(argument);
  // Arguments are in the program's own form (Shift-JIS by our table): the
  // wide command line carries them whole on any code page.
  std::wstring writable = WideOf(command_line);

  HANDLE input = OpenForChild("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE output = OpenForChild(out.string(), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE error = OpenForChild(err.string(), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  int status = -1;
  if (CreateProcessW(WideOf(program).c_str(), writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE handle : {input, output, error}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return status;
}

#else

// The program the tests start: the one built beside them, or the command
// in KELDOR_TEST_PROGRAM when that is set (the web build's program for node
// is "node build-web/node/keldor.js").
std::string ProgramCommand() {
  const char* given = std::getenv("KELDOR_TEST_PROGRAM");
  if (given != nullptr && *given != '\0') return given;
  return "'" KELDOR_BINARY "'";
}

int Run(const std::string& arguments, const std::filesystem::path& out, const std::filesystem::path& err) {
  std::string command =
      "LC_ALL=C " + ProgramCommand() + " " + arguments + " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace

ProgramResult RunKeldor(const std::string& arguments) {
  TempFolder capture;
  // The helper gives its folder as a path or as a string ending in a separator.
  const std::filesystem::path out = std::filesystem::path(capture.path()) / "out";
  const std::filesystem::path err = std::filesystem::path(capture.path()) / "err";
  ProgramResult result;
  result.exit_status = Run(arguments, out, err);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

std::string Quote(const std::string& argument) { return "'" + argument + "'"; }

}  // namespace keldor::testing
