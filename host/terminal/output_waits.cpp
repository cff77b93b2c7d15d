// The terminal host's waits while an output takes nothing (a stalled printer, a FIFO named
// as the export, the spooler's command): the screen is shown, keys are read and the signals
// act meanwhile; an Esc typed gives the output up.
#include <algorithm>
#include <vector>

#include "host/terminal/terminal_host_internal.h"

namespace terminal {
namespace {

constexpr uint8_t kEscCharacter = 0x1B;

// Removes the first waiting Esc; the other keys keep their order.
bool TakeEsc() {
  if (!EscWaiting()) return false;
  pc::Machine& m = pc::TheMachine();
  std::vector<uint16_t> keys;
  for (int i = 0; i < m.keyCount; ++i) keys.push_back(m.keys[(m.keyHead + i) % pc::kKeyBufferSize]);
  pc::ClearKeys();
  bool taken = false;
  for (uint16_t key : keys) {
    uint8_t scan = static_cast<uint8_t>(key >> 8), character = static_cast<uint8_t>(key & 0xFF);
    if (!taken && character == kEscCharacter) {
      taken = true;
      continue;
    }
    pc::PushKey(scan, character);
  }
  for (auto it = gHost.queued.begin(); !taken && it != gHost.queued.end(); ++it) {
    if (it->character == kEscCharacter) {
      gHost.queued.erase(it);
      taken = true;
      break;
    }
  }
  FeedKeyboard();
  return true;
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
