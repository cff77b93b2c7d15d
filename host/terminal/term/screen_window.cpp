// The window of the emulated screen on the terminal, and the scroll hints moved into it. A
// scroll cut at the top still moves the rows below the cut as the terminal's own scroll of
// those rows would: rows it brings in from outside are filled, and drawn by the difference.
#include "host/terminal/term/screen_window.h"

#include <algorithm>

namespace terminal {

ScreenWindow PlaceScreen(int rows, int columns, int firstRow) {
  ScreenWindow window;
  window.fits = rows >= pc::kRows - firstRow && columns >= pc::kColumns;
  window.firstRow = firstRow;
  window.top = std::max(0, (rows - (pc::kRows - firstRow)) / 2);
  window.left = std::max(0, (columns - pc::kColumns) / 2);
  return window;
}

ScreenWindow WindowFor(int rows, int columns) {
  bool fits = rows >= kLeastRows && columns >= pc::kColumns;
  ScreenWindow window = PlaceScreen(rows, columns, fits && rows == kLeastRows ? 1 : 0);
  window.fits = fits;
  return window;
}

int HintsOnTerminal(const pc::ScrollHint* hints, int count, int firstRow, pc::ScrollHint* out, int top) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    pc::ScrollHint h = hints[i];
    int first = h.top < firstRow ? 0 : h.top - firstRow;
    int bottom = h.bottom - firstRow;
    int lines = h.lines > 0 ? h.lines : -h.lines;
    if (bottom < 0 || bottom - first + 1 <= lines || bottom + top > 255) continue;  // a row number past 255: drawn
    h.top = static_cast<uint8_t>(first + top);
    h.bottom = static_cast<uint8_t>(bottom + top);
    out[kept++] = h;
  }
  return kept;
}

}  // namespace terminal
