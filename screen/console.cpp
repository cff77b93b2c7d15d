// The console on the video and keyboard BIOS: window, cursor, line insert and delete,
// console output into screen memory, whole keys.
#include "screen/console.h"

#include "machine/pc_interface.h"
#include "screen/adapter.h"
#include "screen/colors.h"

uint8_t CurrentColor = 0x07;
ReaderColors Colors;

namespace {

struct Window {
  uint8_t left = 1, top = 1, right = 80, bottom = 25;  // absolute screen cells, 1-based
};

// The console's own state, set by StartConsole.
struct ConsoleState {
  Window window;             // console output, line insert and delete stay within it (SetWindow)
  uint8_t startAttr = 0x07;  // the attribute under the cursor at start, bit 7 cleared
};

ConsoleState gConsole;

RegisterBlock VideoCall(uint8_t ah, uint8_t al = 0) {
  RegisterBlock r;
  r.ax = MakeWord(ah, al);
  return r;
}

void ReadCursor(uint8_t& column, uint8_t& row) {  // absolute, 1-based
  RegisterBlock r = VideoCall(0x03);
  CallInterrupt(kVideoBios, r);
  row = static_cast<uint8_t>(HighByte(r.dx) + 1);
  column = static_cast<uint8_t>(LowByte(r.dx) + 1);
}

void PlaceCursor(uint8_t column, uint8_t row) {  // absolute, 1-based
  RegisterBlock r = VideoCall(0x02);
  r.dx = MakeWord(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
  CallInterrupt(kVideoBios, r);
}

// Scrolls the rectangle (absolute, 1-based) by one row.
void ScrollRect(Window rect, bool up) {
  RegisterBlock r = VideoCall(up ? 0x06 : 0x07, 1);
  r.bx = MakeWord(CurrentColor, 0);
  r.cx = MakeWord(static_cast<uint8_t>(rect.top - 1), static_cast<uint8_t>(rect.left - 1));
  r.dx = MakeWord(static_cast<uint8_t>(rect.bottom - 1), static_cast<uint8_t>(rect.right - 1));
  CallInterrupt(kVideoBios, r);
}

// Scrolls window rows from `fromRow` (absolute) to the window's bottom by one row.
void ScrollRows(uint8_t fromRow, bool up) {
  ScrollRect(Window{gConsole.window.left, fromRow, gConsole.window.right, gConsole.window.bottom}, up);
}

}  // namespace

void StartConsole() {
  uint8_t mode = GetVideoMode();
  if (mode > 3 && mode != 7) {
    RegisterBlock r = VideoCall(0x00, 3);
    CallInterrupt(kVideoBios, r);
  }
  RegisterBlock r = VideoCall(0x08);
  CallInterrupt(kVideoBios, r);
  gConsole.startAttr = static_cast<uint8_t>(HighByte(r.ax) & 0x7F);
  CurrentColor = gConsole.startAttr;
  gConsole.window = Window{};
}

void StartScreen() {
  StartConsole();
  DetectScreen();
}

void SetTextMode(uint8_t mode) {
  RegisterBlock r = VideoCall(0x00, mode);
  CallInterrupt(kVideoBios, r);
  gConsole.window = Window{};
  CurrentColor = gConsole.startAttr;
}

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (left < 1 || top < 1 || right > 80 || bottom > 25 || left > right || top > bottom) return;
  gConsole.window = Window{left, top, right, bottom};
  PlaceCursor(left, top);
}

void InsertLine() {
  uint8_t column, row;
  ReadCursor(column, row);
  ScrollRows(row, false);
}

void DeleteLine() {
  uint8_t column, row;
  ReadCursor(column, row);
  ScrollRows(row, true);
}

void ScrollScreenRows(uint8_t top, uint8_t bottom, bool up) {
  if (top < 1 || bottom > 25 || top > bottom) return;
  ScrollRect(Window{1, top, 80, bottom}, up);
}

void MoveCursor(uint8_t column, uint8_t row) {
  int absColumn = gConsole.window.left + column - 1, absRow = gConsole.window.top + row - 1;
  if (column < 1 || row < 1 || absColumn > gConsole.window.right || absRow > gConsole.window.bottom) return;
  PlaceCursor(static_cast<uint8_t>(absColumn), static_cast<uint8_t>(absRow));
}

uint8_t CursorColumn() {
  uint8_t column, row;
  ReadCursor(column, row);
  return static_cast<uint8_t>(column - gConsole.window.left + 1);
}

uint8_t CursorRow() {
  uint8_t column, row;
  ReadCursor(column, row);
  return static_cast<uint8_t>(row - gConsole.window.top + 1);
}

// Function 0 of the keyboard BIOS gives the key whole: scan code in AH, character in AL (0
// for an extended key).
KeyCode ReadKeyCode() {
  RegisterBlock r;
  r.ax = 0x0000;
  CallInterrupt(kKeyboardBios, r);
  if (LowByte(r.ax) != 0) return KeyCode{LowByte(r.ax), false};
  return KeyCode{HighByte(r.ax), true};
}

bool KeyWaiting() {
  RegisterBlock r;
  r.ax = 0x0100;
  CallInterrupt(kKeyboardBios, r);
  return (r.flags & kZeroFlag) == 0;
}

void ReleaseTimeSlice() {
  RegisterBlock r;
  r.ax = 0x1680;
  CallInterrupt(kMultiplexInterrupt, r);
}

void ConsoleWriteChar(uint8_t c) {
  uint8_t column, row;
  ReadCursor(column, row);
  if (c == 7) {
    RegisterBlock r = VideoCall(0x0E, 7);
    CallInterrupt(kVideoBios, r);
    return;
  }
  if (c == 13) {
    column = gConsole.window.left;
  } else if (c == 10) {
    ++row;
  } else if (c == 8) {
    if (column > gConsole.window.left) --column;
  } else {
    uint16_t offset = static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
    MemoryStoreWord(Screen.ScreenSegment, offset, MakeWord(CurrentColor, c));
    if (++column > gConsole.window.right) {
      column = gConsole.window.left;
      ++row;
    }
  }
  if (row > gConsole.window.bottom) {
    ScrollRows(gConsole.window.top, true);
    row = gConsole.window.bottom;
  }
  PlaceCursor(column, row);
}
