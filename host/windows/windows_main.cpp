// The Windows reader's entry point. On a console: the console host, then the viewer, which
// starts the screen and ends the program itself. When the standard output is not a console
// (piped or redirected): the document body as plain text, and exit code 0 (1 when it could
// not be written).
#include <cstdio>
#include <cstdlib>

#include "host/terminal/term/reader_info.h"
#include "host/windows/windows_host.h"
#include "machine/host_services.h"
#include "viewer/start_up.h"

int main(int argc, char** argv) {
  win::KeepArguments(argc, argv);
  bool console = win::OpenConsole();
  bool colors = console && !win::NoColorAsked();
  win::gHost.options.mode.depth = colors ? terminal::ColorDepth::Sixteen : terminal::ColorDepth::None;
  win::gHost.options.mode.adapter = win::ChooseAdapter(console ? colors : !win::NoColorAsked());
  win::gHost.consoleColors = win::ConsoleColorsAsked();
  pc::ResetMachine(win::gHost.options.mode.adapter);
  if (!console) {
    uint16_t error = WriteDocumentPlain();
    win::CloseAllFiles();
    if (error != kDosOk)
      std::fprintf(stderr, "%s: cannot write the standard output\n", terminal::ProgramName().c_str());
    std::exit(error == kDosOk ? 0 : 1);
  }
  RunViewer();
}
