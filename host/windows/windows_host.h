// What the Windows console host's sources share: the host's one record and the jobs' entry
// points, each defined in the file of its job. The screen is drawn in a screen buffer of the
// program's own through the console's cell writes, so the user's buffer, with its text and
// colours, is left untouched and comes back as it was.
#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/pc/pc_keyboard.h"
#include "host/terminal/term/presenter.h"
#include "host/terminal/term/screen_window.h"

namespace win {

struct Host {
  bool console = false;  // the screen is shown on a console (false: the plain output)
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE breakEvent = nullptr;               // set by Ctrl-C or Ctrl-Break as a console event
  HANDLE userScreen = INVALID_HANDLE_VALUE;  // the buffer the console showed at the start
  HANDLE screen = INVALID_HANDLE_VALUE;      // the program's own, while it is shown
  DWORD inMode = 0;
  bool inModeSaved = false;
  bool entered = false;    // the program's buffer is the console's active one
  bool presented = false;  // the emulated screen was shown at least once
  terminal::PresentOptions options;
  bool consoleColors = false;  // TAVRIN_PALETTE=terminal: the console's own shades
  int rows = pc::kRows, columns = pc::kColumns;
  terminal::ScreenWindow window;
  terminal::Frame frame;
  std::vector<CHAR_INFO> shown;  // what the program's buffer holds, rows x columns
  bool shownKnown = false;
  COORD cursor = {-1, -1};
  int cursorVisible = -1;   // -1: not known
  bool titleShown = false;  // the console's title holds the title bar's text
  std::wstring userTitle;
  std::string title;
  std::deque<pc::TypedKey> queued;  // keys waiting for room in the keyboard buffer
  uint64_t lastPresentMs = 0;
};

extern Host gHost;

inline constexpr int kPollPresentMs = 33;  // polls of the key-waiting test present at most ~30/s

uint64_t MonotonicMs();

// --- the screen (console_screen.cpp) ---

// Takes the console: input events without line editing or echo, Ctrl-C as a key, the ways
// out of the console's own (Ctrl-Break, closing the window) handled. False when the standard
// output is not a console.
bool OpenConsole();
void PresentNow();
// The console's size, read again; true when it changed.
bool ReadSize();
// Leaves the console as it was found: the user's buffer shown, the title and modes back.
void LeaveScreen();
// Writes text on the console the user sees (for a program that ends before its screen).
void WriteToUserScreen(const std::string& utf8);
// The program's buffer was written by someone else: the next presentation draws it all.
void ForgetShownScreen();
// Rings the console's bell.
void RingBell();

// --- keys (console_input.cpp) ---

void FeedKeyboard();
void DropKeys();
// One step of waiting: sleeps at most timeoutMs (-1: until an event), then takes the events.
void Pump(int timeoutMs);
bool KeyInBuffer();
bool EscWaiting();
bool KeysPressing();
void TakeTypedAhead();

// --- the ways out (console_screen.cpp) ---

// Ctrl-C, as Ctrl-Break: "^C" and a line end, exit code 255.
[[noreturn]] void BreakProgram();
bool LeavesFromNotice(const pc::TypedKey& key);
[[noreturn]] void LeaveFromNotice();
[[noreturn]] void EndProgram(uint8_t exitCode);
// The console's input is gone: the files given up, the console put back as far as it still
// takes it, exit code 129, as for a lost terminal.
[[noreturn]] void LostConsole();

// --- files (windows_files.cpp) ---

// Closes every file still open without keeping anything half done: no export is put in
// place, no spooler job is submitted.
void CloseAllFiles();
uint8_t PrinterStatus();
// Wide text of code page 437 bytes, each byte its glyph; `keepLineEnds` keeps CR and LF.
std::wstring WideGlyphs(const uint8_t* bytes, size_t count, bool keepLineEnds);
std::wstring WideOfUtf8(const std::string& text);

// --- start (windows_start.cpp) ---

[[noreturn]] void Fail(const std::string& message, int exitCode = 1);
pc::Adapter ChooseAdapter(bool colors);
// TAVRIN_PALETTE: `terminal` keeps the console's own colours; any other value but vga refused.
bool ConsoleColorsAsked();
void KeepArguments(int argc, char** argv);
bool NoColorAsked();

}  // namespace win
