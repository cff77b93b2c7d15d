// The making of frames: the emulated screen memory converted into the terminal's cells, a row
// at a time through a table of the 256 attribute bytes, with the rows the machine moved taken
// over from the frame presented before; and the notice shown on a terminal too small.
#include "host/terminal/term/frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/terminal/term/cell_bits.h"
#include "host/terminal/term/screen_window.h"

namespace terminal {
namespace {

constexpr int kPcColumns = pc::kColumns;
constexpr int kPcRows = pc::kRows;

// The cells of the 256 attribute bytes in one render mode as the four bytes of a cell with
// no glyph, and the mask of the glyph byte: 0 where the attribute hides its character.
struct AttributeCells {
  uint32_t bits[256];
  uint8_t shows[256];
};

// The glyph a cell shows for a screen byte: a NUL is a blank.
struct ShownGlyphs {
  uint8_t of[256];
};
constexpr ShownGlyphs kShownGlyph = [] {
  ShownGlyphs g{};
  for (int b = 0; b < 256; ++b) g.of[b] = b == 0 ? ' ' : static_cast<uint8_t>(b);
  return g;
}();

void FillAttributeCells(const RenderMode& mode, AttributeCells& cells) {
  for (int a = 0; a < 256; ++a) {
    bool hidden;
    cells.bits[a] = Bits(TermCell{0, StyleOfAttribute(static_cast<uint8_t>(a), mode, hidden)});
    cells.shows[a] = hidden ? 0 : 0xFF;
  }
}

RenderMode ModeOf(const pc::Machine& m, const PresentOptions& options) {
  RenderMode mode = options.mode;
  mode.blinkEnabled = m.blinkEnabled;
  return mode;
}

// The attribute cells of the mode, worked out again only when the mode changes (a cache of
// a pure function, shared by every frame).
const AttributeCells& CellsOfMode(const RenderMode& mode) {
  static AttributeCells cells;
  static RenderMode filledFor;
  static bool filled = false;
  if (!filled || !(filledFor == mode)) {
    FillAttributeCells(mode, cells);
    filledFor = mode;
    filled = true;
  }
  return cells;
}

// Converts screen row `pcRow` into the frame's row `row`, from its column `left` on, and
// notes where its content ends (the border around the screen is blank).
void ConvertRow(const pc::Machine& m, const AttributeCells& cells, int pcRow, Frame& frame, int row, int left) {
  int columns = std::min(kPcColumns, frame.grid.columns - left);
  frame.contentEnd[static_cast<size_t>(row)] = 0;
  if (columns <= 0) return;
  const uint8_t* from = &m.page[pcRow * kPcColumns * 2];  // character then attribute
  TermCell* to = &frame.grid.At(row, left);
#pragma GCC unroll 4
  for (int c = 0; c < columns; ++c) {
    uint8_t attr = from[2 * c + 1];
    uint32_t bits = cells.bits[attr] | GlyphBits(kShownGlyph.of[from[2 * c] & cells.shows[attr]]);
    std::memcpy(static_cast<void*>(&to[c]), &bits, sizeof bits);  // a cell is trivially copyable
  }
  // The plain blanks at the row's end, two cells at a time while both are such blanks.
  constexpr uint32_t kPlainMask = std::bit_cast<uint32_t>(TermCell{0xFF, CellStyle{0, 0, kVisibleOnBlank}});
  constexpr uint64_t kPairMask = Twice(kPlainMask), kPairBlank = Twice(GlyphBits(' '));
  int end = columns;
  while (end > 1 && (PairBits(to + end - 2) & kPairMask) == kPairBlank) end -= 2;
  while (end > 0 && IsPlainBlank(to[end - 1])) --end;
  if (end > 0) frame.contentEnd[static_cast<size_t>(row)] = left + end;
}

// The cursor is hidden while it stands on a row not shown.
void TakeCursor(const pc::Machine& m, const ScreenWindow& w, Frame& frame) {
  bool shown = m.cursorRow >= w.firstRow && w.top + m.cursorRow - w.firstRow < frame.grid.rows &&
               w.left + m.cursorColumn < frame.grid.columns;
  frame.cursorVisible = pc::CursorVisible(m) && shown;
  frame.cursorRow = shown ? w.top + m.cursorRow - w.firstRow : 0;
  frame.cursorColumn = shown ? w.left + m.cursorColumn : 0;
}

// Around the screen: black where the cells have colours, as a monitor's border; the
// terminal's own background where they have none (a monochrome display, a terminal without
// colours).
TermCell BorderCell(const RenderMode& mode) {
  bool colours = mode.adapter != pc::Adapter::Mda && mode.depth != ColorDepth::None;
  return BlankCell(colours ? kTerminalIndex[0] : kDefaultColor);
}

// Builds the screen's `count` rows of the frame, from the terminal's row `w.top` on, on the
// frame presented before: a row the machine moved takes the slot of the row it came from, and
// frame.origin says so; a changed row takes its own slot when no moved row took it, else one
// left over, and is converted again. A row moved in from a row not shown is converted too; a
// row taken by two rows is copied into a slot left over for the second. A slot is a whole row:
// the border beside the screen is the same on every row.
void TakeOverRows(const pc::Machine& m, const AttributeCells& cells, Frame& frame, const ScreenWindow& w, int count) {
  Grid& g = frame.grid;
  if (g.slot.size() != static_cast<size_t>(g.rows)) {
    g.slot.resize(static_cast<size_t>(g.rows));
    for (int r = 0; r < g.rows; ++r) g.slot[static_cast<size_t>(r)] = r;
  }
  const int top = w.top;
  int* slots = g.slot.data() + top;
  int* ends = frame.contentEnd.data() + top;
  int* origin = frame.origin.data() + top;
  int slotsBefore[kPcRows], endsBefore[kPcRows];  // count is at most the screen's rows
  bool taken[kPcRows] = {};
  std::copy_n(slots, count, slotsBefore);
  std::copy_n(ends, count, endsBefore);
  int needing[kPcRows], needed = 0;  // the rows still without a slot
  for (int i = 0; i < count; ++i) {
    int from = m.rows.origin[i + w.firstRow] - w.firstRow;  // a changed row's origin is below 0
    bool moved = from >= 0 && from < count;
    origin[i] = moved ? top + from : -1;
    if (moved && !taken[from]) {
      taken[from] = true;
      slots[i] = slotsBefore[from];
      ends[i] = endsBefore[from];
    } else {
      needing[needed++] = i;
    }
  }
  for (int k = 0, free = 0; k < needed; ++k) {
    int i = needing[k], mine = i;  // the row's own slot when no row took it, else the first left over
    if (taken[mine]) {
      while (taken[free]) ++free;
      mine = free;
    }
    taken[mine] = true;
    slots[i] = slotsBefore[mine];
    int from = origin[i] - top;
    if (from < 0) {
      ConvertRow(m, cells, i + w.firstRow, frame, top + i, w.left);
      continue;
    }
    std::copy_n(g.cells.begin() + static_cast<ptrdiff_t>(slotsBefore[from]) * g.columns, g.columns,
                g.cells.begin() + static_cast<ptrdiff_t>(slots[i]) * g.columns);
    ends[i] = endsBefore[from];
  }
}

}  // namespace

void BuildFrame(const pc::Machine& m, const PresentOptions& options, int rows, int columns, Frame& frame,
                int firstRow) {
  frame.grid.rows = rows;
  frame.grid.columns = columns;
  RenderMode mode = ModeOf(m, options);
  AssignCells(frame.grid.cells, static_cast<size_t>(rows) * columns, BorderCell(mode));
  frame.grid.slot.clear();
  frame.contentEnd.assign(static_cast<size_t>(rows), 0);
  const AttributeCells& cells = CellsOfMode(mode);
  ScreenWindow w = PlaceScreen(rows, columns, firstRow);
  for (int r = firstRow; r < kPcRows && w.top + r - firstRow < rows; ++r)
    ConvertRow(m, cells, r, frame, w.top + r - firstRow, w.left);
  TakeCursor(m, w, frame);
  frame.origin.clear();
  frame.ofMachine = true;
  frame.builtMode = mode;
  frame.builtFirstRow = firstRow;
}

void UpdateFrame(const pc::Machine& m, const PresentOptions& options, int rows, int columns, Frame& frame,
                 int firstRow) {
  RenderMode mode = ModeOf(m, options);
  if (!frame.ofMachine || frame.grid.rows != rows || frame.grid.columns != columns || !(frame.builtMode == mode) ||
      frame.builtFirstRow != firstRow || frame.contentEnd.size() != static_cast<size_t>(rows)) {
    BuildFrame(m, options, rows, columns, frame, firstRow);
    return;
  }
  const AttributeCells& cells = CellsOfMode(mode);
  ScreenWindow w = PlaceScreen(rows, columns, firstRow);
  frame.origin.resize(static_cast<size_t>(rows));
  int* origin = frame.origin.data();
  int shownRows = std::min(kPcRows - firstRow, rows - w.top);
  for (int r = 0; r < std::min(w.top, rows); ++r) origin[r] = r;  // rows around the screen stay black
  for (int r = std::max(w.top + shownRows, 0); r < rows; ++r) origin[r] = r;
  TakeOverRows(m, cells, frame, w, shownRows);
  TakeCursor(m, w, frame);
}

std::string NoticeText(int rows, int columns) {
  char text[160];
  std::snprintf(text, sizeof text, "This reader needs a terminal of %d x %d; this one is %d x %d. Press Esc to leave.",
                kPcColumns, kPcRows - 1, columns, rows);
  return text;
}

void BuildNoticeFrame(int rows, int columns, Frame& frame) {
  frame.grid.rows = rows;
  frame.grid.columns = columns;
  frame.grid.cells.assign(static_cast<size_t>(rows) * columns, BlankCell(kDefaultColor));
  frame.grid.slot.clear();
  std::string text = NoticeText(rows, columns);
  size_t at = 0;
  for (int row = 0; row < rows && at < text.size() && columns > 0; ++row) {
    size_t width = static_cast<size_t>(columns);
    size_t end = std::min(text.size(), at + width);
    if (end < text.size() && text[end] != ' ') {
      size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;  // else a word wider than the row is cut
    }
    for (size_t i = at; i < end; ++i)
      frame.grid.At(row, static_cast<int>(i - at)).glyph = static_cast<uint8_t>(text[i]);
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  frame.cursorVisible = false;
  frame.origin.clear();
  frame.contentEnd.clear();
  frame.ofMachine = false;
}

}  // namespace terminal
