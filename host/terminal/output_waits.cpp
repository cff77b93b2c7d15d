// The terminal host's waits while an output takes nothing (a stalled printer, a FIFO named
// as the export, the spooler's command): the screen is shown, keys are read and the signals
// act meanwhile; an Esc typed gives the output up.
#include "host/terminal/terminal_host_internal.h"
#include "screen/key_codes.h"

namespace terminal {
namespace {

// Takes the first waiting Esc, in the keyboard buffer or behind it; the other keys keep
// their order.
bool TakeEsc() {
  bool taken = pc::TakeKey(keys::kEsc);
  for (auto it = gHost.queued.begin(); !taken && it != gHost.queued.end(); ++it) {
    if (it->character == keys::kEsc) {
      gHost.queued.erase(it);
      taken = true;
      break;
    }
  }
  FeedKeyboard();
  return taken;
}

// For a printer that takes nothing: an Esc typed gives up (it stays for the print run to
// cancel).
bool WaitForPrinter(int fd, short events, int timeoutMs) {
  PresentNow();
  if (!EscWaiting()) Pump(timeoutMs, fd, events);
  return !EscWaiting();
}

// For the command that takes a print run: the same, but an Esc typed is taken, as the cancel
// it means, and the command stopped.
bool WaitForPrinterCommand(int fd, short events, int timeoutMs) {
  PresentNow();
  if (TakeEsc()) return false;
  Pump(timeoutMs, fd, events);
  return !TakeEsc();
}

bool NeverWait(int, short, int) { return false; }

}  // namespace

bool WaitWithSignals(int fd, short events, int timeoutMs) {
  Pump(timeoutMs, fd, events, false);
  return true;
}

posix::FileTableHooks TerminalFileHooks() {
  posix::FileTableHooks hooks;
  hooks.waitWriting = WaitForPrinter;
  hooks.waitClosing = WaitForPrinterCommand;
  hooks.waitAbandoning = NeverWait;
  hooks.standardOutput = StandardOutputStream();
  hooks.terminalWritten = ForgetShownScreen;
  return hooks;
}

}  // namespace terminal
