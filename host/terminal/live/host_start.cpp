// What the terminal host and the plain output do first: the parameters (--help and
// --version answered), the adapter, a refusal before anything is drawn.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/shown_text.h"
#include "codepage/utf8.h"
#include "host/posix/arguments.h"
#include "host/terminal/live/terminal_host_internal.h"
#include "host/terminal/term/reader_info.h"

namespace terminal {

// What the message quotes (a setting's value) is shown as the generator shows it, never as
// the control sequence it may hold.
void Warn(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), ShownSafely(message, LocaleIsUtf8()).c_str());
}

void Fail(const std::string& message, int exitCode) {
  Warn(message);
  std::exit(exitCode);
}

// TAVRIN_ADAPTER, when set, names the adapter; any other value is refused before anything
// is drawn.
pc::Adapter ChooseAdapter(bool colorTerminal) {
  std::string refusal;
  pc::Adapter adapter = AdapterSetting(colorTerminal, refusal);
  if (!refusal.empty()) Fail(refusal, 2);
  return adapter;
}

// TAVRIN_PALETTE: `terminal` keeps the terminal's own 16 colours; otherwise the VGA
// palette's shades where the terminal can show them. Any other value is refused before
// anything is drawn.
Palette ChoosePaletteOf(const Capabilities& caps, ColorDepth depth) {
  std::string refusal;
  bool terminalColors = TerminalColorsSetting(refusal);
  if (!refusal.empty()) Fail(refusal, 2);
  TerminalSays says;
  says.colorTerm = std::getenv("COLORTERM");
  says.xtermVersion = std::getenv("XTERM_VERSION");
  says.vteVersion = std::getenv("VTE_VERSION");
  says.konsoleVersion = std::getenv("KONSOLE_VERSION");
  says.multiplexer = InsideMultiplexer();
  return terminalColors ? Palette::Terminal : ChoosePalette(caps, depth, says);
}

bool InsideTmux() {
  const char* value = std::getenv("TMUX");
  return value != nullptr && *value != '\0';
}

bool InsideMultiplexer() {
  for (const char* name : {"TMUX", "STY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool NoColorAsked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

void KeepArguments(int argc, char** argv) {
  SetProgramName(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args(argv + (argc > 0), argv + argc);
  AnswerHelpOrVersion(args);
  posix::KeepArguments(std::move(args));
}

}  // namespace terminal
