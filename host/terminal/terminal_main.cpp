// The terminal reader's entry point. On a terminal: the terminal host, then the viewer, which starts
// the screen and ends the program itself. When the output is not a terminal, or the
// terminal cannot show the screen: the document body as plain text, as pagers do, and exit
// code 0 (1 when it could not be written).
#include <unistd.h>

#include "host/terminal/plain_host.h"
#include "host/terminal/terminal_host.h"
#include "print/print_document.h"
#include "screen/adapter.h"
#include "screen/console.h"
#include "viewer/start_up.h"

namespace {

[[noreturn]] void WritePlain(int argc, char** argv) {
  terminal::StartPlainHost(argc, argv);
  StartScreen();
  static ViewerState state;  // static: the record is large
  PrepareDocument(state);
  terminal::EndPlainOutput(WriteBodyPlain(state));
}

}  // namespace

int main(int argc, char** argv) {
  if (!isatty(STDOUT_FILENO) || !terminal::StartTerminalHost(argc, argv)) WritePlain(argc, argv);
  RunViewer();
}
