// The presenter: turns the emulated screen memory into terminal bytes. The screen memory is
// the back buffer; TerminalState.front is what the terminal shows. Each presentation sends
// only the difference: the terminal's own scroll for the console's scrolls (scroll hints),
// the cheapest cursor moves and the smallest attribute changes from the terminal's current
// attributes. Pure: bytes go into a string, nothing is written here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/cell_style.h"
#include "host/terminal/palette.h"
#include "host/terminal/term_strings.h"

namespace terminal {

inline constexpr uint8_t kUnknownGlyph = 0;  // a front cell whose content is not known

// One cell as the terminal shows it: the code page 437 byte whose glyph it draws (a blank
// is ' ') and its style.
struct TermCell {
  uint8_t glyph = ' ';
  CellStyle style;
};

struct Grid {
  int rows = 0, columns = 0;
  std::vector<TermCell> cells;  // row after row
  TermCell& At(int row, int column) { return cells[row * columns + column]; }
  const TermCell& At(int row, int column) const { return cells[row * columns + column]; }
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

// What the presenter knows of the terminal. Unknown parts are sent in full next time.
struct TerminalState {
  Grid front;
  bool frontKnown = false;  // false: the next presentation starts from a cleared screen
  CellStyle sgr;            // the attributes and colours in force
  bool sgrKnown = false;
  int cursorRow = 0, cursorColumn = 0;
  bool cursorKnown = false;             // false after a write into the last column and after csr
  int regionTop = 0, regionBottom = 0;  // the scroll region, 0-based rows
  bool regionKnown = false;
  bool cursorVisible = true;
  bool cursorVisibleKnown = false;
  // Per row, the row of the frame presented last whose picture the terminal's row shows
  // (moved there by terminal scrolls since), or -1 when not known.
  std::vector<int> rowSource;
  std::shared_ptr<TermStrings> strings;  // this terminal's filled-in strings, kept across frames
};

struct PresentOptions {
  RenderMode mode;
  bool utf8 = true;
  Palette palette = Palette::Terminal;  // the shades sent for the 16 colours
};

// The terminal state for a screen of the size whose content, modes and cursor are unknown.
void ResetTerminalState(TerminalState& state, int rows, int columns);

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

// Appends to `out` the bytes that change the terminal from `state` to `frame`, first
// replaying the scroll hints that pay off as terminal scrolls, and updates `state`.
// An identical frame adds nothing.
void Present(const Capabilities& caps, const PresentOptions& options, const Frame& frame, const pc::ScrollHint* hints,
             int hintCount, TerminalState& state, std::string& out);

// Bytes that leave the terminal's modes as they were before the presenter: attributes off,
// the full scroll region, the cursor visible. Updates `state`.
void AppendModeReset(const Capabilities& caps, TerminalState& state, std::string& out);

}  // namespace terminal
