// Console services on the PC's interfaces: text mode, the window, line insert and delete,
// the cursor, the keyboard with extended keys; the pause, the command line and program exit
// come from the host (machine/host_services.h). The console's colour, CurrentColor, is kept
// in machine/pc_interface.h, where a host that writes text of its own finds it.
// Coordinates are 1-based and relative to the window (the full 80x25 screen except while
// the body scrolls).
#pragma once
#include <cstdint>

#include "machine/host_services.h"
#include "machine/key_codes.h"
#include "machine/pc_interface.h"
#include "machine/pstring.h"

// Starts the console: mode 3 unless the mode is 0 to 3 or 7; CurrentColor from the cell
// under the cursor, bit 7 cleared.
void StartConsole();

// The console started, then DetectScreen: the screen as every start-up takes it.
void StartScreen();

// 80x25 colour text mode: the screen cleared, the full-screen window, the cursor at the top
// left, CurrentColor back to the start attribute.
void SetTextMode(uint8_t mode);
// A rectangle outside the screen or upside down is ignored; the cursor goes to its top left.
void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// At the cursor row; only window rows move; the freed row is blank in CurrentColor.
void InsertLine();
void DeleteLine();
// Moves screen rows top to bottom (the full width) one row up or down, whatever the window;
// the freed row is blank in CurrentColor. The window and the cursor stay as they are.
void ScrollScreenRows(uint8_t top, uint8_t bottom, bool up);
// Ignored outside the window.
void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();

// One key as the keyboard BIOS gives it: a plain key's character, or an extended key's scan code.
struct KeyCode {
  uint8_t Code = 0;          // the character, or the scan code when ExtendedKey
  bool ExtendedKey = false;  // the key has no character (arrows, function keys, Alt keys)
};

// Waits for one key and gives it whole (key codes: machine/key_codes.h).
KeyCode ReadKeyCode();
// True while a key waits; consumes nothing.
bool KeyWaiting();

// Gives the time slice away while waiting for a key in a polling loop, so that the wait
// costs no processor time; returns when a key may have come.
void ReleaseTimeSlice();

// Writes one character at the cursor in CurrentColor and moves on: 7 rings the bell, CR goes
// to the window's left edge, LF down a row; passing the window's bottom scrolls it.
void ConsoleWriteChar(uint8_t c);
