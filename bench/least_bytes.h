// The least bytes that a program must send to take a terminal from one screen to the next:
// a model of an ideal presenter on an xterm-like terminal with background colour erase. It
// moves the cursor with the shortest of the usual forms (CUP, VPA, CHA, CR, LF, CUF, BS),
// sets attributes with the shortest SGR from the ones in force, erases with EL and ECH,
// scrolls with SU/SD inside a scroll region that it keeps set from one step to the next,
// and writes each changed cell once, as its UTF-8 bytes. It carries its own terminal state
// (cursor, attributes, region) from step to step, as a real program would.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kDefault = -1;
inline constexpr int kRgbBase = 1000;  // a 24-bit colour 0xRRGGBB is kRgbBase + 0xRRGGBB

struct Attr {
  // Palette indices (0 to 15 the terminal's own, 16 to 255 the 256-colour palette), 24-bit
  // colours from kRgbBase, or kDefault.
  int fg = kDefault, bg = kDefault;
  bool bold = false, underline = false, blink = false, reverse = false;
  bool operator==(const Attr&) const = default;
};

struct Cell {
  std::string glyph = " ";  // UTF-8
  Attr attr;
};

struct Screen {
  int rows = 0, columns = 0;
  std::vector<Cell> cells;  // row after row
  bool cursorVisible = true;
  int cursorRow = 0, cursorColumn = 0;  // 0-based

  Screen() = default;
  Screen(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r * c)) {}
  Cell& At(int row, int column) { return cells[static_cast<size_t>(row * columns + column)]; }
  const Cell& At(int row, int column) const { return cells[static_cast<size_t>(row * columns + column)]; }
};

// What the ideal presenter knows of the terminal.
struct TerminalModel {
  int row = 0, column = 0;
  bool cursorKnown = true;  // false after writing the last column (pending wrap)
  Attr sgr;
  int regionTop = 0, regionBottom = -1;  // -1: the whole screen
  bool cursorVisible = true;
};

// Cells that look the same: equal glyphs and attributes, where a blank shows only its
// background (and reverse or underline).
bool SameLook(const Cell& a, const Cell& b);

// Bytes of the shortest SGR sequence from `from` to `to`; 0 when nothing changes. A blank
// `to` cell ignores the foreground (pass blank = true).
size_t SgrBytes(const Attr& from, const Attr& to, bool blank = false);
// Bytes of the shortest cursor move, from a known or unknown position.
size_t MoveBytes(const TerminalModel& model, int row, int column);

// The least bytes from `before` to `after`; updates the model to the state they leave.
size_t LeastBytes(const Screen& before, const Screen& after, TerminalModel& model);

}  // namespace bench
