// What the Windows reader does first: the parameters (--help and --version answered), the
// adapter and palette from the environment, a refusal before anything is drawn.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/shown_text.h"
#include "codepage/utf8.h"
#include "host/posix/arguments.h"
#include "host/terminal/term/reader_info.h"
#include "host/windows/windows_host.h"

namespace win {

void Fail(const std::string& message, int exitCode) {
  std::fprintf(stderr, "%s: %s\n", terminal::ProgramName().c_str(), ShownSafely(message, false).c_str());
  std::exit(exitCode);
}

pc::Adapter ChooseAdapter(bool colors) {
  std::string refusal;
  pc::Adapter adapter = terminal::AdapterSetting(colors, refusal);
  if (!refusal.empty()) Fail(refusal, 2);
  return adapter;
}

bool ConsoleColorsAsked() {
  std::string refusal;
  bool consoleColors = terminal::TerminalColorsSetting(refusal);
  if (!refusal.empty()) Fail(refusal, 2);
  return consoleColors;
}

bool NoColorAsked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// The program's name without its folder and without ".exe", as a user typed it.
void KeepArguments(int argc, char** argv) {
  std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 4) {
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ending == ".exe") name.erase(name.size() - 4);
  }
  terminal::SetProgramName(name.c_str());
  std::vector<std::string> args(argv + (argc > 0), argv + argc);
  terminal::AnswerHelpOrVersion(args);
  posix::KeepArguments(std::move(args));
}

}  // namespace win
