// The terminal reader's entry point. On a terminal: the terminal host, then the viewer, which starts
// the screen and ends the program itself. When the output is not a terminal, or the
// terminal cannot show the screen: the document body as plain text, as pagers do, and exit
// code 0 (1 when it could not be written). Before anything else, a reader installed
// set-user-ID or set-group-ID gives those rights up (exit code 1 when it cannot).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/posix/set_ids.h"
#include "host/terminal/live/terminal_host.h"
#include "host/terminal/plain/plain_host.h"
#include "host/terminal/term/reader_info.h"
#include "viewer/start_up.h"

namespace {

[[noreturn]] void WritePlain(int argc, char** argv) {
  terminal::StartPlainHost(argc, argv);
  terminal::EndPlainOutput(WriteDocumentPlain());
}

// Nothing has been opened yet: every file the session opens is opened with the user's own rights.
void RunAsRealUser(int argc, char** argv) {
  std::string error;
  if (posix::RunAsRealUser(error)) return;
  terminal::SetProgramName(argc > 0 ? argv[0] : nullptr);
  std::fprintf(stderr, "%s: cannot give up the rights of its set-user-ID or set-group-ID installation: %s\n",
               terminal::ProgramName().c_str(), error.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  RunAsRealUser(argc, argv);
  if (!isatty(STDOUT_FILENO) || !terminal::StartTerminalHost(argc, argv)) WritePlain(argc, argv);
  RunViewer();
}
