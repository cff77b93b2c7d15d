// The ways out of the terminal host: the program's own end, Ctrl-C, the ending signals and a
// lost terminal, Esc on the notice of a terminal too small. Each closes the files without
// keeping anything half done and leaves the terminal as it was found.
#include <csignal>
#include <cstdlib>

#include "host/posix/file_table.h"
#include "host/terminal/live/terminal_host_internal.h"
#include "host/terminal/term/console_text.h"
#include "machine/key_codes.h"

namespace terminal {

// Ended from outside, the final picture stays where the terminal keeps it, with the cursor on
// the line below for the shell's words.
void EndOnSignal(int number) {
  posix::CloseAllFiles();
  LeaveScreen(true);
  std::signal(number, SIG_DFL);
  std::raise(number);
  std::_Exit(128 + number);
}

void BreakProgram() {
  DropKeys();
  posix::CloseAllFiles();
  LeaveScreen(true);
  WriteFinal("^C\r\n");
  std::exit(255);
}

bool LeavesFromNotice(const pc::TypedKey& k) {
  return k.event == pc::KeyEvent::Key && k.character == keys::kEsc && gHost.presented && !gHost.window.fits;
}

// Esc while the terminal is too small leaves, as the notice says, with the notice gone.
void LeaveFromNotice() {
  posix::CloseAllFiles();
  if (gHost.caps.smcup.empty() && !gHost.caps.clear.empty()) {
    std::string out;
    AppendModeReset(gHost.caps, gHost.term, out);
    WriteOut(out + gHost.caps.clear);
  }
  LeaveScreen();
  std::exit(0);
}

// A program that ends before its screen was ever shown leaves its words on the user's
// normal screen.
void EndProgram(uint8_t exitCode) {
  posix::CloseAllFiles();
  if (gHost.presented) {
    PresentNow();
    LeaveScreen();
  } else {
    LeaveScreen();
    WriteFinal(ConsoleText(gHost.options.utf8));
  }
  std::exit(exitCode);
}

}  // namespace terminal
