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
#include "host/terminal/term/capabilities.h"
#include "host/terminal/term/cell_style.h"
#include "host/terminal/term/frame.h"
#include "host/terminal/term/term_strings.h"

namespace terminal {

// What the terminal shows. Its rows are kept in the slots of one store in any order, so that
// a scroll moves row numbers instead of cells.
struct FrontGrid {
  int rows = 0, columns = 0;
  std::vector<TermCell> cells;  // the slots, `columns` cells each
  std::vector<int> slot;        // per row, the slot that holds it
  TermCell* Row(int row) { return cells.data() + static_cast<ptrdiff_t>(slot[row]) * columns; }
  const TermCell* Row(int row) const { return cells.data() + static_cast<ptrdiff_t>(slot[row]) * columns; }
  TermCell& At(int row, int column) { return Row(row)[column]; }
  const TermCell& At(int row, int column) const { return Row(row)[column]; }
};

// What the presenter knows of the terminal. Unknown parts are sent in full next time. (A
// scroll trial swaps every field but the front one by one: a new field is swapped there too.)
struct TerminalState {
  FrontGrid front;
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

// The terminal state for a screen of the size whose content, modes and cursor are unknown.
void ResetTerminalState(TerminalState& state, int rows, int columns);

// Appends to `out` the bytes that change the terminal from `state` to `frame`, first
// replaying the scroll hints that pay off as terminal scrolls, and updates `state`.
// An identical frame adds nothing.
void Present(const Capabilities& caps, const PresentOptions& options, const Frame& frame, const pc::ScrollHint* hints,
             int hintCount, TerminalState& state, std::string& out);

// For the tests: true makes each run of changed cells its own piece, the way the presenter
// took them before it joined runs split by one unchanged cell, which sends the same bytes.
extern bool gRunsOneByOne;

// Bytes that leave the terminal's modes as they were before the presenter: attributes off,
// the full scroll region, the cursor visible. Updates `state`.
void AppendModeReset(const Capabilities& caps, TerminalState& state, std::string& out);

}  // namespace terminal
