#include "host/terminal/term/frame_pieces.h"

#include <algorithm>
#include <vector>

#include "host/terminal/term/cell_bits.h"

namespace terminal {
namespace {

// About what a row costs beyond its characters: the cursor's move there and a colour.
constexpr size_t kRowBytes = 12;

// The same look as the presenter sees it: the same cell, or blanks of one background.
bool LooksSame(const TermCell& a, const TermCell& b) {
  if (Bits(a) == Bits(b)) return true;
  return IsPlainBlank(a) && IsPlainBlank(b) && a.style.bg == b.style.bg;
}

// The cells of row `row` that the terminal does not show as the frame has them.
size_t ChangedCells(const Grid& want, const FrontGrid& shown, int row) {
  size_t changed = 0;
  for (int c = 0; c < want.columns; ++c) changed += !LooksSame(want.At(row, c), shown.At(row, c));
  return changed;
}

bool FullyKnown(const TerminalState& state, const Frame& frame) {
  if (!state.frontKnown || state.front.rows != frame.grid.rows || state.front.columns != frame.grid.columns)
    return false;
  for (int r = 0; r < state.front.rows; ++r) {
    const TermCell* row = state.front.Row(r);
    if (std::any_of(row, row + state.front.columns, [](const TermCell& c) { return c.glyph == kUnknownGlyph; }))
      return false;
  }
  return true;
}

}  // namespace

bool PresentPiece(const Capabilities& caps, const PresentOptions& options, const Frame& frame,
                  const pc::ScrollHint* hints, int hintCount, size_t whole, size_t piece, int& nextRow,
                  TerminalState& state, std::string& out) {
  if (!FullyKnown(state, frame)) {
    Present(caps, options, frame, hints, hintCount, state, out);
    nextRow = 0;
    return true;
  }
  // The whole frame, on a copy of the state: kept when it fits.
  TerminalState wholeState = state;
  std::string wholeOut;
  Present(caps, options, frame, hints, hintCount, wholeState, wholeOut);
  auto takeWhole = [&] {
    state = std::move(wholeState);
    out += wholeOut;
    nextRow = 0;
    return true;
  };
  if (wholeOut.size() <= whole) return takeWhole();

  // Else the rows that differ, from where the last piece stopped and round the screen, so that
  // keys coming all the while do not keep the piece on the top rows.
  const int rows = frame.grid.rows, columns = frame.grid.columns;
  Frame part;
  part.grid.rows = rows;
  part.grid.columns = columns;
  part.grid.cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
  for (int r = 0; r < rows; ++r) std::copy_n(state.front.Row(r), columns, part.grid.cells.begin() + r * columns);
  part.cursorVisible = frame.cursorVisible;
  part.cursorRow = frame.cursorRow;
  part.cursorColumn = frame.cursorColumn;
  std::vector<bool> brought(static_cast<size_t>(rows), false);
  size_t estimate = 0;
  bool left = false;  // a row that differs stays for the next piece
  int start = nextRow >= 0 && nextRow < rows ? nextRow : 0, after = start;
  for (int i = 0; i < rows; ++i) {
    int r = (start + i) % rows;
    size_t changed = ChangedCells(frame.grid, state.front, r);
    if (changed > 0) {
      if (left || (estimate > 0 && estimate + changed + kRowBytes > piece)) {
        left = true;
        continue;
      }
      estimate += changed + kRowBytes;
      after = (r + 1) % rows;
    }
    std::copy_n(frame.grid.Row(r), columns, part.grid.cells.begin() + r * columns);
    brought[static_cast<size_t>(r)] = true;
  }
  if (!left) return takeWhole();  // every row that differs fits: the frame as Present sends it
  size_t before = out.size();
  Present(caps, options, part, nullptr, 0, state, out);
  if (out.size() == before) return takeWhole();  // a piece that sends nothing would never end
  for (int r = 0; r < rows; ++r) state.rowSource[static_cast<size_t>(r)] = brought[static_cast<size_t>(r)] ? r : -1;
  nextRow = after;
  return false;
}

}  // namespace terminal
