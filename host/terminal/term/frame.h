// A frame: the picture of the whole terminal that a presentation sends, cell by cell with the
// cursor, made from the emulated screen memory (or the notice of a terminal too small). Pure:
// values in, a frame out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/terminal/term/cell_style.h"
#include "host/terminal/term/palette.h"

namespace terminal {

inline constexpr uint8_t kUnknownGlyph = 0;  // a front cell whose content is not known

// Its rows are kept in slots of `columns` cells each: row after row while `slot` is empty,
// else in the slot that `slot` names for each row, so that a scroll moves row numbers instead
// of cells.
struct Grid {
  int rows = 0, columns = 0;
  std::vector<TermCell> cells;  // the slots
  std::vector<int> slot;        // per row, the slot that holds it; empty: row r is in slot r
  TermCell* Row(int row) { return cells.data() + static_cast<ptrdiff_t>(SlotOf(row)) * columns; }
  const TermCell* Row(int row) const { return cells.data() + static_cast<ptrdiff_t>(SlotOf(row)) * columns; }
  TermCell& At(int row, int column) { return Row(row)[column]; }
  const TermCell& At(int row, int column) const { return Row(row)[column]; }
  int SlotOf(int row) const { return slot.empty() ? row : slot[static_cast<size_t>(row)]; }
};

// A picture of the whole terminal with the cursor.
struct Frame {
  Grid grid;
  bool cursorVisible = false;
  int cursorRow = 0, cursorColumn = 0;
  // Per row, the row of the frame presented before that this one repeats unchanged, or -1;
  // empty when any row may have changed. Lets a presentation skip the rows it knows.
  std::vector<int> origin;
  // Per row, the column after its last cell that shows more than its background (a character,
  // or reverse or underline), 0 when none does; empty when not known. A presentation looks
  // for characters to write only before it.
  std::vector<int> contentEnd;
  // What UpdateFrame needs to build on this frame: the mode its cells were converted in.
  bool ofMachine = false;
  RenderMode builtMode;
  int builtFirstRow = 0;
};

struct PresentOptions {
  RenderMode mode;
  bool utf8 = true;
  Palette palette = Palette::Terminal;  // the shades sent for the 16 colours
};

// The picture of the emulated screen from its row `firstRow` (0-based), centred in a
// terminal of rows x columns (at least 80 x 25 - firstRow) as PlaceScreen places it, on
// black around it (the terminal's default background where the cells have no colours). The
// cursor is hidden while it stands on a row not shown.
void BuildFrame(const pc::Machine& machine, const PresentOptions& options, int rows, int columns, Frame& frame,
                int firstRow = 0);
// The same picture built on `frame`, the one presented last: only the rows that the machine
// marks as changed are converted again, moved rows are taken over, and frame.origin says
// which is which. Builds it all when `frame` is not of the machine or of this size, mode or
// first row. The machine's marks must be those since `frame` was presented
// (pc::StartPresentation).
void UpdateFrame(const pc::Machine& machine, const PresentOptions& options, int rows, int columns, Frame& frame,
                 int firstRow = 0);
// The picture for a terminal smaller than 80 x 24: a notice of the size needed and that Esc
// leaves, wrapped at blanks to the terminal's width.
void BuildNoticeFrame(int rows, int columns, Frame& frame);
// The text of that notice, on one line.
std::string NoticeText(int rows, int columns);

}  // namespace terminal
