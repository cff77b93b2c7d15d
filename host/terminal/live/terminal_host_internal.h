// What the terminal host's sources share among themselves: the host's one record and the
// jobs' entry points, each defined in the file of its job.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/posix/file_table.h"
#include "host/terminal/live/session.h"
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/key_decoder.h"
#include "host/terminal/term/palette.h"
#include "host/terminal/term/presenter.h"
#include "host/terminal/term/screen_window.h"

namespace terminal {

struct Host {
  Session session;
  Capabilities caps;
  KeyDecoder decoder;
  PresentOptions options;
  TerminalState term;
  Frame frame;
  bool entered = false;    // the screen is taken: alternate screen, keypad mode
  bool presented = false;  // the emulated screen was shown at least once
  int rows = pc::kRows, columns = pc::kColumns;
  ScreenWindow window;      // the part of the emulated screen shown last
  bool titleShown = false;  // the terminal's title holds the title bar's text
  std::string title;
  std::string input;                       // bytes read and not decoded yet
  std::deque<pc::TypedKey> queued;         // keys waiting for room in the keyboard buffer
  std::vector<pc::TypedKey> decodedSpare;  // a decoding's list, kept with its storage for the next
  std::string frameSpare;                  // a presentation's bytes, kept with its storage for the next
  uint64_t lastByteMs = 0;
  uint64_t lastPresentMs = 0;
  uint64_t drainedUs = 0;        // when a read last took all the input there was, 0: not since
  int lineBitsPerSecond = 0;     // a slow line's speed, 0: the terminal takes bytes as fast as they come
  uint64_t lineFreeUs = 0;       // when a slow line will have sent the frames written so far
  bool framePending = false;     // a slow line shows only part of the last frame composed
  int pieceRow = 0;              // where the next piece of that frame looks first
  unsigned deferredSignals = 0;  // came while the terminal took no output; handled after it
};

extern Host gHost;

inline constexpr int kPollPresentMs = 33;  // polls of the key-waiting test present at most ~30/s

// --- the screen on the terminal (screen_output.cpp) ---

// Writes to the terminal, taking the signals while it takes nothing.
void WriteOut(const std::string& bytes);
// The last words on a way out, with a bounded wait; false when they did not all go out.
bool WriteFinal(const std::string& bytes);
// Shows the emulated screen now: only what changed since the last presentation. inPieces:
// on a slow line a large frame goes out a piece at a time (ContinueFrame sends the rest).
void PresentNow(bool inPieces = false);
// The terminal's screen was written by someone else (an export to the terminal): the next
// presentation draws it all again.
void ForgetShownScreen();
// Leaves the screen as it was found; lineBelow puts the cursor below the final picture.
void LeaveScreen(bool lineBelow = false);
// The terminal's size, read again.
void ReadSize();

// --- pacing for a slow line (pacing.cpp) ---

// Counts the bytes of a frame just written against the line's speed.
void PaceFrame(size_t bytes);
// The milliseconds until a slow line has sent what was written; 0 on a fast one.
int LineBusyMs();
// What a slow line carries in `ms`, in bytes; 0 on a fast one.
size_t LineBytes(int ms);
// A frame goes out whole when it takes the line at most kWholeMs, else in pieces of kPieceMs.
inline constexpr int kWholeMs = 300, kPieceMs = 100;
// A wait of timeoutMs (-1: none) shortened to when the line can take the next piece of a
// frame shown in part; that piece goes out now when the line is free.
int ContinueFrame(int timeoutMs);

// --- keys (key_feed.cpp) ---

// Moves decoded keys into the keyboard buffer as far as it has room.
void FeedKeyboard();
// Forgets every key typed and not taken.
void DropKeys();
// One step of waiting: sleeps at most timeoutMs (-1: until something happens), then takes
// what came. The sleep also ends when otherFd is ready for its events; watchInput false
// leaves the keys unread.
void Pump(int timeoutMs, int otherFd = -1, short otherEvents = 0, bool watchInput = true);
bool KeyInBuffer();
bool EscWaiting();
// Keys that end a message's pause early.
bool KeysPressing();
// Takes what has been typed already, without sleeping.
void TakeTypedAhead();

// --- signals and suspend (signals.cpp) ---

// Acts on the signals that came: the ways out, suspend, continue, resize.
void HandleSignals();
// While the terminal takes no output: the ways out act at once, the rest waits for the
// output to be written (DeferredSignalsBack).
void TakeSignalsWhileWriting();
void DeferredSignalsBack();
// Ctrl-Z: the terminal back as found, the program stopped; on resume the screen again.
void Suspend();

// --- the ways out (ways_out.cpp) ---

[[noreturn]] void EndOnSignal(int number);
// Ctrl-C, as Ctrl-Break: "^C" and a line end, exit code 255.
[[noreturn]] void BreakProgram();
// True for the Esc that leaves from the notice of a terminal too small.
bool LeavesFromNotice(const pc::TypedKey& key);
[[noreturn]] void LeaveFromNotice();
// The program's own end with its exit code.
[[noreturn]] void EndProgram(uint8_t exitCode);

// --- the last resort (last_resort.cpp) ---

// An uncaught exception (memory that could not be had), an abort or a fault restores the
// terminal with the words kept last, says what happened and ends the program as before.
void InstallLastResort();
// Keeps the words that restore the terminal as it stands now; called whenever the screen is
// taken or left, the title changes hands or the size changes.
void KeepLastWords();

// --- start-up shared with the plain output (host_start.cpp) ---

[[noreturn]] void Fail(const std::string& message, int exitCode = 1);
// One line on standard error, before the screen is taken: the program's name and the message.
void Warn(const std::string& message);
// The adapter of the emulated PC: TAVRIN_ADAPTER, else by the terminal's colours.
pc::Adapter ChooseAdapter(bool colorTerminal);
// The palette that TAVRIN_PALETTE and the terminal give; a value that names none is refused.
Palette ChoosePaletteOf(const Capabilities& caps, ColorDepth depth);
bool NoColorAsked();
// Whether the reader runs inside tmux (TMUX set), or inside tmux or screen (STY set).
bool InsideTmux();
bool InsideMultiplexer();
// The parameters kept for the system; --help and --version are answered and end the program.
void KeepArguments(int argc, char** argv);

// --- files (output_waits.cpp, plain_host.cpp) ---

// The file table's hooks on a terminal: its waits for an output that takes nothing.
posix::FileTableHooks TerminalFileHooks();
// Waits with the signals only: keys typed meanwhile stay for later.
bool WaitWithSignals(int fd, short events, int timeoutMs);
// The standard output in the locale's character set; a pipe whose reader went away ends it
// quietly, as for a pager.
posix::HostStream StandardOutputStream();

}  // namespace terminal
