// What the system and the emulated PC ask of the reader's host: the terminal host, or the
// plain output when that is the host that runs (it shows nothing, reads no key and never
// pauses).
#include "host/pc/emulated_pc.h"
#include "host/posix/printer_output.h"
#include "host/terminal/live/terminal_host_internal.h"
#include "host/terminal/plain/plain_host.h"
#include "machine/host_services.h"

using terminal::gHost;

void Terminate(uint8_t exitCode) {
  if (terminal::PlainHostRunning()) terminal::EndPlainProgram(exitCode);
  terminal::EndProgram(exitCode);
}

void PauseMs(uint16_t milliseconds) {
  if (terminal::PlainHostRunning()) return;
  terminal::TakeTypedAhead();
  if (terminal::KeysPressing()) return;  // not even shown: keys typed ahead skip frames
  terminal::PresentNow(true);
  uint64_t deadline = terminal::MonotonicMs() + milliseconds;
  for (uint64_t now = terminal::MonotonicMs(); now < deadline && !terminal::KeysPressing();
       now = terminal::MonotonicMs())
    terminal::Pump(static_cast<int>(deadline - now));
}

namespace {

// One wait for a key: on a slow line that still sends the last frame, only the wait; else
// the screen is shown first.
void WaitOnce() {
  if (int busy = terminal::LineBusyMs()) return terminal::Pump(busy);
  terminal::PresentNow(true);
  terminal::Pump(-1);
}

}  // namespace

namespace pc {

void HostWaitForKey() {
  if (terminal::PlainHostRunning()) Terminate(0);
  terminal::TakeTypedAhead();
  while (!terminal::KeyInBuffer()) WaitOnce();
}

void HostPollKeys() {
  if (terminal::PlainHostRunning()) return;
  terminal::TakeTypedAhead();
  if (!terminal::KeyInBuffer() && terminal::MonotonicMs() - gHost.lastPresentMs >= terminal::kPollPresentMs &&
      terminal::LineBusyMs() == 0)
    terminal::PresentNow(true);
}

void HostIdle() {
  if (terminal::PlainHostRunning()) return;
  terminal::FeedKeyboard();
  if (!terminal::KeyInBuffer()) WaitOnce();
}

void HostRingBell() {
  if (!terminal::PlainHostRunning() && !gHost.caps.bel.empty()) terminal::WriteOut(gHost.caps.bel);
}

uint8_t HostPrinterStatus() {
  if (terminal::PlainHostRunning()) return posix::PrinterTargetStatus(posix::ResolvePrinter(), posix::PollOnly);
  return posix::PrinterTargetStatus(posix::ResolvePrinter(), terminal::WaitWithSignals);
}

}  // namespace pc
