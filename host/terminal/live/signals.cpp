// The signals as they reach the terminal host: the ways out, Ctrl-Z's suspend and the
// resume, a continue from outside, a resize.
#include <signal.h>

#include "host/terminal/live/terminal_host_internal.h"

namespace terminal {
namespace {

constexpr unsigned kEndingSignals = kSignalTerm | kSignalHangUp | kSignalQuit | kSignalInterrupt | kSignalOtherEnding;

void EndOnWaysOut(unsigned bits) {
  if (bits & kSignalOtherEnding) EndOnSignal(EndingSignalNumber());
  if (bits & kSignalTerm) EndOnSignal(SIGTERM);
  if (bits & kSignalHangUp) EndOnSignal(SIGHUP);
  if (bits & kSignalQuit) EndOnSignal(SIGQUIT);
  if (bits & kSignalInterrupt) BreakProgram();
}

void Resume() {
  DefaultStopSignal(false);
  SetRawMode(gHost.session);
  gHost.lineBitsPerSecond = SlowLineBitsPerSecond(gHost.session);
  ReadSize();
  PutBackSignals(TakeSignals() & ~kSignalContinue);  // this resume's continue is handled here
  if (gHost.presented) PresentNow();
}

void Resize() {
  ReadSize();
  if (gHost.presented) PresentNow();
}

}  // namespace

void TakeSignalsWhileWriting() {
  unsigned bits = TakeSignals();
  gHost.deferredSignals |= bits & ~kEndingSignals;
  EndOnWaysOut(bits);
}

void DeferredSignalsBack() {
  PutBackSignals(gHost.deferredSignals);
  gHost.deferredSignals = 0;
}

void Suspend() {
  LeaveScreen();
  DefaultStopSignal(true);
  kill(0, SIGTSTP);
  Resume();
}

void HandleSignals() {
  unsigned bits = TakeSignals();
  EndOnWaysOut(bits);
  if (bits & kSignalStop) Suspend();
  if (bits & kSignalContinue) {
    // Stopped from outside: the shell may have changed the modes meanwhile.
    SetRawMode(gHost.session);
    if (gHost.entered) ResetTerminalState(gHost.term, gHost.rows, gHost.columns);
    Resize();
  } else if (bits & kSignalResize) {
    Resize();
  }
}

}  // namespace terminal
