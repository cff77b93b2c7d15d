// The screen on the Windows console: a screen buffer of the program's own, made active at the
// first presentation, in which the presenter's picture of the emulated screen (centred, on
// black around it, or the notice of a console too small) is drawn by the console's cell
// writes, only the cells that changed; the title bar's text as the console's title on 24
// rows; and every way out, the console's own included, leaving the console as it was found.
//
// The cell writes, not VT sequences: they work on every console since Windows 7 and under
// Wine, whose console takes the VT flag but counts the sequences' bytes as characters; the
// PC's attribute byte is the console's own, so each colour is shown exactly.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "codepage/cp437.h"
#include "host/terminal/term/cell_style.h"
#include "host/terminal/term/console_text.h"
#include "host/terminal/term/glyphs.h"
#include "host/terminal/term/palette.h"
#include "host/terminal/term/terminal_title.h"
#include "host/windows/windows_host.h"

namespace win {

Host gHost;

namespace {

CRITICAL_SECTION gLock;  // the console's state, shared with the handler of the console's ways out
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;  // no line input, echo or Ctrl-C
constexpr int kClosedExitCode = 129;  // the window closed, the user logged off: as a lost terminal

struct Locked {
  Locked() { EnterCriticalSection(&gLock); }
  ~Locked() { LeaveCriticalSection(&gLock); }
};

// The console's colour of a terminal colour index (the index's bits 0 and 2 swapped, as the
// PC counts them).
WORD ConsoleColor(uint8_t index) { return terminal::kTerminalIndex[index & 15]; }

WORD AttributeOf(const terminal::CellStyle& s) {
  WORD fg = s.fg == terminal::kDefaultColor ? 7 : ConsoleColor(s.fg);
  WORD bg = s.bg == terminal::kDefaultColor ? 0 : ConsoleColor(s.bg);
  if (s.flags & terminal::kBold) fg |= 8;
  if (s.flags & terminal::kReverse) std::swap(fg, bg);
  WORD attribute = static_cast<WORD>(fg | bg << 4);
  if (s.flags & terminal::kUnderline) attribute |= COMMON_LVB_UNDERSCORE;
  return attribute;
}

CHAR_INFO CellOf(const terminal::TermCell& cell) {
  CHAR_INFO c;
  char32_t u = cell.glyph == 0 ? U' ' : Cp437ToUnicode(cell.glyph);
  c.Char.UnicodeChar = static_cast<WCHAR>(u < 0x10000 ? u : U'?');
  c.Attributes = AttributeOf(cell.style);
  return c;
}

// The VGA palette's shades for the program's buffer, unless the console's own are asked for.
void SetVgaPalette(HANDLE screen) {
  if (gHost.consoleColors) return;
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(screen, &info)) return;
  for (int i = 0; i < 16; ++i) {
    const terminal::Rgb& c = terminal::kVgaColors[i];
    info.ColorTable[i] = RGB(c.red, c.green, c.blue);
  }
  info.srWindow.Right++, info.srWindow.Bottom++;  // the call takes the window as one past its end
  SetConsoleScreenBufferInfoEx(screen, &info);
}

bool WindowSize(HANDLE screen, int& rows, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  return rows > 0 && columns > 0;
}

// The program's buffer as large as the window, so that it has nothing to scroll.
void FitBufferToWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(gHost.screen, &info)) return;
  SHORT w = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  SHORT h = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  if (info.srWindow.Left != 0 || info.srWindow.Top != 0) {
    SMALL_RECT at = {0, 0, static_cast<SHORT>(w - 1), static_cast<SHORT>(h - 1)};
    SetConsoleWindowInfo(gHost.screen, TRUE, &at);
  }
  if (info.dwSize.X != w || info.dwSize.Y != h) SetConsoleScreenBufferSize(gHost.screen, COORD{w, h});
}

void EnterScreen() {
  if (gHost.entered) return;
  if (gHost.screen == INVALID_HANDLE_VALUE) {
    gHost.screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (gHost.screen == INVALID_HANDLE_VALUE) Fail("cannot make a screen buffer on the console");
    DWORD mode = 0;
    if (GetConsoleMode(gHost.screen, &mode)) SetConsoleMode(gHost.screen, mode & ~DWORD{ENABLE_WRAP_AT_EOL_OUTPUT});
    SetVgaPalette(gHost.screen);
  }
  SetConsoleActiveScreenBuffer(gHost.screen);
  FitBufferToWindow();
  gHost.entered = true;
  gHost.shownKnown = false;
  gHost.cursorVisible = -1;
}

void ShowCursor(bool visible, int row, int column) {
  if (visible) {
    COORD at = {static_cast<SHORT>(column), static_cast<SHORT>(row)};
    if (at.X != gHost.cursor.X || at.Y != gHost.cursor.Y) SetConsoleCursorPosition(gHost.screen, at);
    gHost.cursor = at;
  }
  if (gHost.cursorVisible != static_cast<int>(visible)) {
    CONSOLE_CURSOR_INFO info = {25, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(gHost.screen, &info);
    gHost.cursorVisible = visible;
  }
}

// The title bar's text as the console's title while rows 2 to 25 are shown; the user's title
// back once the title bar is shown again.
void UpdateTitle() {
  if (!gHost.window.fits || gHost.window.firstRow == 0) {
    if (gHost.titleShown) SetConsoleTitleW(gHost.userTitle.c_str());
    gHost.titleShown = false;
    return;
  }
  std::string text = terminal::TitleBarText(pc::TheMachine(), true);
  if (!gHost.titleShown) {
    wchar_t saved[1024] = L"";
    GetConsoleTitleW(saved, 1024);
    gHost.userTitle = saved;
  }
  if (!gHost.titleShown || text != gHost.title) SetConsoleTitleW(WideOfUtf8(text).c_str());
  gHost.titleShown = true;
  gHost.title = text;
}

// Writes the cells of each row that differ from what the buffer holds, as one run per row.
void DrawCells(const std::vector<CHAR_INFO>& cells) {
  if (gHost.shown.size() != cells.size()) gHost.shownKnown = false;
  for (int r = 0; r < gHost.rows; ++r) {
    const CHAR_INFO* row = &cells[static_cast<size_t>(r) * gHost.columns];
    int first = 0, last = gHost.columns - 1;
    if (gHost.shownKnown) {
      const CHAR_INFO* old = &gHost.shown[static_cast<size_t>(r) * gHost.columns];
      auto same = [&](int c) {
        return row[c].Char.UnicodeChar == old[c].Char.UnicodeChar && row[c].Attributes == old[c].Attributes;
      };
      while (first <= last && same(first)) ++first;
      while (last >= first && same(last)) --last;
      if (first > last) continue;
    }
    SMALL_RECT area = {static_cast<SHORT>(first), static_cast<SHORT>(r), static_cast<SHORT>(last),
                       static_cast<SHORT>(r)};
    WriteConsoleOutputW(gHost.screen, row + first, COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &area);
  }
  gHost.shown = cells;
  gHost.shownKnown = true;
}

void RestoreConsole() {
  if (gHost.titleShown) SetConsoleTitleW(gHost.userTitle.c_str());
  gHost.titleShown = false;
  if (gHost.entered && gHost.userScreen != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(gHost.userScreen);
  gHost.entered = false;
  if (gHost.inModeSaved) SetConsoleMode(gHost.in, gHost.inMode);
}

// Ctrl-C and Ctrl-Break come as events of the console's own (on some consoles whatever the
// input mode): the main thread takes them at its next wait, as a Ctrl-C typed, since a
// console may hold its output while a handler runs. Closing the window, logging off, shutting
// down: the files are given up and the program ends, without a word to a console that goes.
// The handler runs on a thread of its own; the lock keeps the main thread from drawing or
// writing a file meanwhile.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    SetEvent(gHost.breakEvent);
    return TRUE;
  }
  EnterCriticalSection(&gLock);
  CloseAllFiles();
  ExitProcess(kClosedExitCode);
}

}  // namespace

uint64_t MonotonicMs() { return GetTickCount64(); }

bool OpenConsole() {
  InitializeCriticalSection(&gLock);
  gHost.userScreen = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (gHost.userScreen == INVALID_HANDLE_VALUE || !GetConsoleMode(gHost.userScreen, &mode)) return false;
  gHost.in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (gHost.in == INVALID_HANDLE_VALUE) Fail("no console to read keys from");
  gHost.inModeSaved = GetConsoleMode(gHost.in, &gHost.inMode) != 0;
  SetConsoleMode(gHost.in, kInputMode);
  gHost.breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  gHost.console = true;
  int rows, columns;
  if (WindowSize(gHost.userScreen, rows, columns)) gHost.rows = rows, gHost.columns = columns;
  return true;
}

bool ReadSize() {
  int rows, columns;
  HANDLE screen = gHost.entered ? gHost.screen : gHost.userScreen;
  if (!WindowSize(screen, rows, columns) || (rows == gHost.rows && columns == gHost.columns)) return false;
  gHost.rows = rows, gHost.columns = columns;
  if (gHost.entered) FitBufferToWindow();
  gHost.shownKnown = false;
  return true;
}

void PresentNow() {
  Locked lock;
  EnterScreen();
  ReadSize();
  pc::Machine& m = pc::TheMachine();
  gHost.window = terminal::WindowFor(gHost.rows, gHost.columns);
  if (gHost.window.fits)
    terminal::BuildFrame(m, gHost.options, gHost.rows, gHost.columns, gHost.frame, gHost.window.firstRow);
  else
    terminal::BuildNoticeFrame(gHost.rows, gHost.columns, gHost.frame);
  UpdateTitle();
  const terminal::Grid& grid = gHost.frame.grid;
  std::vector<CHAR_INFO> cells(static_cast<size_t>(grid.rows) * grid.columns);
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c) cells[static_cast<size_t>(r) * grid.columns + c] = CellOf(grid.At(r, c));
  ShowCursor(false, 0, 0);
  DrawCells(cells);
  ShowCursor(gHost.frame.cursorVisible, gHost.frame.cursorRow, gHost.frame.cursorColumn);
  pc::StartPresentation(m);
  gHost.presented = true;
  gHost.lastPresentMs = MonotonicMs();
}

void ForgetShownScreen() { gHost.shownKnown = false; }

void LeaveScreen() {
  Locked lock;
  RestoreConsole();
}

void WriteToUserScreen(const std::string& utf8) {
  std::wstring text = WideOfUtf8(utf8);
  DWORD written = 0;
  WriteConsoleW(gHost.userScreen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void RingBell() {
  Locked lock;
  DWORD written = 0;
  WriteConsoleW(gHost.entered ? gHost.screen : gHost.userScreen, L"\a", 1, &written, nullptr);
}

void BreakProgram() {
  DropKeys();
  {
    Locked lock;
    CloseAllFiles();
    RestoreConsole();
    WriteToUserScreen("^C\r\n");
  }
  std::exit(255);
}

bool LeavesFromNotice(const pc::TypedKey& k) {
  return k.event == pc::KeyEvent::Key && k.character == 0x1B && gHost.presented && !gHost.window.fits;
}

void LeaveFromNotice() {
  {
    Locked lock;
    CloseAllFiles();
    RestoreConsole();
  }
  std::exit(0);
}

void LostConsole() {
  {
    Locked lock;
    CloseAllFiles();
    RestoreConsole();
  }
  std::exit(kClosedExitCode);
}

void EndProgram(uint8_t exitCode) {
  {
    Locked lock;
    CloseAllFiles();
  }
  if (gHost.presented) {
    PresentNow();
    LeaveScreen();
  } else {
    LeaveScreen();
    WriteToUserScreen(terminal::ConsoleText(true));
  }
  std::exit(exitCode);
}

}  // namespace win
