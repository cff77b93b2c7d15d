// The terminal host's record and its start: the terminal's capabilities, the adapter, the
// terminal taken (raw mode, signals) and the emulated PC powered on.
#include "host/terminal/live/terminal_host.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage/utf8.h"
#include "host/posix/file_table.h"
#include "host/terminal/live/terminal_host_internal.h"

namespace terminal {

Host gHost;

namespace {

// A terminal type that the screen can be drawn on; without one the document goes out as
// plain text.
bool DrawableTerminalType(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

bool StartTerminalHost(int argc, char** argv) {
  KeepArguments(argc, argv);
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails as on a full disk
  std::string error;
  const char* term = std::getenv("TERM");
  if (!DrawableTerminalType(term)) return false;
  if (!LoadCapabilities(term, gHost.caps, error)) {
    gHost.caps = BuiltInXterm(term);
  } else if (std::string unsafe = UnsafeCapability(gHost.caps); !unsafe.empty()) {
    Warn("the terminfo entry of " + std::string(term) + " cannot be used (" + unsafe + "); xterm's strings are used");
    gHost.caps = BuiltInXterm(term);
  }
  if (InsideTmux()) gHost.caps.xtermTitle = true;  // whatever TERM says (tmux's own default is screen)
  if (gHost.caps.cup.empty()) return false;
  gHost.options.utf8 = LocaleIsUtf8();
  gHost.options.mode.depth = NoColorAsked() ? ColorDepth::None : DepthOf(gHost.caps);
  gHost.options.mode.adapter = ChooseAdapter(gHost.options.mode.depth != ColorDepth::None);
  gHost.options.palette = ChoosePaletteOf(gHost.caps, gHost.options.mode.depth);
  if (gHost.options.palette != Palette::Terminal) gHost.options.mode.depth = ColorDepth::Sixteen;  // all 16 show
  if (!OpenSession(gHost.session, error)) Fail(error);
  InstallLastResort();
  gHost.decoder = MakeKeyDecoder(gHost.caps.keys, gHost.options.utf8);
  ReadSize();
  SetRawMode(gHost.session);
  gHost.lineBitsPerSecond = SlowLineBitsPerSecond(gHost.session);
  posix::SetFileTableHooks(TerminalFileHooks());
  pc::ResetMachine(gHost.options.mode.adapter);
  return true;
}

}  // namespace terminal
