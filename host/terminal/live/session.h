// The user's terminal as a device: its file descriptors, its saved modes and raw mode, the
// signals that concern a full-screen program, and a wait that sleeps on the terminal and on
// a self-pipe that the signal handlers write to, so that no wait spins.
#pragma once
#include <termios.h>

#include <cstdint>
#include <string>

#include "host/posix/posix_files.h"

namespace terminal {

struct Session {
  int in = -1;  // keys: standard input when it is a terminal, else /dev/tty
  int out = 1;  // the screen: standard output, opened afresh without blocking where it can be
  bool ownsIn = false;
  struct termios saved {};
  bool modesSaved = false;
  bool raw = false;
};

// Signals taken by the handlers, as bits.
enum SignalBit : unsigned {
  kSignalTerm = 1,
  kSignalHangUp = 2,
  kSignalInterrupt = 4,
  kSignalResize = 8,
  kSignalContinue = 16,
  kSignalStop = 32,
  kSignalQuit = 64,
  kSignalOtherEnding = 128,  // another signal whose default ends the program: EndingSignalNumber
};

// The number of the first of the other ending signals taken (USR1, USR2, ALRM, VTALRM, PROF,
// IO, PWR, STKFLT, XCPU, the real-time signals), 0 before any. They end the program as TERM
// does; PIPE and XFSZ are ignored, their failures come back from the writes.
int EndingSignalNumber();

// Finds the terminal, saves its modes and installs the signal handlers. False with the
// reason when there is no terminal to read keys from.
bool OpenSession(Session& session, std::string& error);
void SetRawMode(Session& session);
// Puts back the modes found at start (safe to call more than once); drain: after the output
// written so far has gone out.
void RestoreModes(Session& session, bool drain = true);

// The signal bits taken since the last call.
unsigned TakeSignals();
// Puts signal bits back, to be taken by the next call (and to end the next wait at once).
void PutBackSignals(unsigned bits);
// The handler of the stop signal back to the default, or to ours again.
void DefaultStopSignal(bool useDefault);

enum class WaitResult : uint8_t { Input, Signal, Timeout, HungUp, Ready };
// Sleeps until the terminal has input, a signal came, or timeoutMs passed (-1: no limit).
// Without takeInput the terminal's input is left where it is, for a later wait. With another
// descriptor, also until it is ready for its poll events (Ready).
WaitResult WaitForEvent(const Session& session, int timeoutMs, bool takeInput = true, int otherFd = -1,
                        short otherEvents = 0);
// Reads what the terminal has, at most kReadBytes, into `buffer`; `got` is the bytes read (0
// when there were none after all). False when it is gone (end of file or an I/O error).
inline constexpr size_t kReadBytes = 512;
bool ReadAvailable(const Session& session, char (&buffer)[kReadBytes], size_t& got);

enum class WriteResult : uint8_t { Done, Signal, Gone, TimedOut };
// Writes bytes from `done` on to the terminal. While it takes none, sleeps until it does, a
// signal comes (Signal, `done` telling how far it got) or timeoutMs passed (-1: no limit).
WriteResult WriteToTerminal(const Session& session, const std::string& bytes, size_t& done, int timeoutMs);
// Drops what was written to the terminal and has not gone out yet.
void DiscardPendingOutput(const Session& session);
// The size in rows and columns; false when it cannot be asked.
bool TerminalSize(const Session& session, int& rows, int& columns);

using posix::MonotonicMs;  // the monotonic clock in milliseconds
uint64_t MonotonicUs();

// The speed of the terminal's line in bits per second as its modes state it, 0 when they do
// not say (or say a speed that only a local terminal or a pseudo-terminal gives, 38400 and up).
int SlowLineBitsPerSecond(const Session& session);
// Bytes written to the terminal that its line has not sent yet, when the driver can tell (a
// serial line can, a pseudo-terminal cannot); 0 otherwise.
int BytesNotSent(const Session& session);

}  // namespace terminal
