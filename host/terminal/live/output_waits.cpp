// The terminal host's waits while an output takes nothing (a stalled printer, a FIFO named
// as the export, the spooler's command): the screen is shown, keys are read and the signals
// act meanwhile. A key typed hands back at once, so that the print run's own Esc test sees
// it; the host takes no key itself.
#include "host/terminal/live/terminal_host_internal.h"

namespace terminal {
namespace {

bool WaitForOutput(int fd, short events, int timeoutMs) {
  PresentNow();
  if (KeyInBuffer()) return false;
  Pump(timeoutMs, fd, events);
  return !KeyInBuffer();
}

bool NeverWait(int, short, int) { return false; }

}  // namespace

bool WaitWithSignals(int fd, short events, int timeoutMs) {
  Pump(timeoutMs, fd, events, false);
  return true;
}

posix::FileTableHooks TerminalFileHooks() {
  posix::FileTableHooks hooks;
  hooks.waitWriting = WaitForOutput;
  hooks.waitClosing = WaitForOutput;
  hooks.waitAbandoning = NeverWait;
  hooks.standardOutput = StandardOutputStream();
  hooks.terminalWritten = ForgetShownScreen;
  return hooks;
}

}  // namespace terminal
