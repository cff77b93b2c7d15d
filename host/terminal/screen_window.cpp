// The window of the emulated screen on the terminal, and the scroll hints moved into it. A
// scroll cut at the top still moves the rows below the cut as the terminal's own scroll of
// those rows would: rows it brings in from outside are filled, and drawn by the difference.
#include "host/terminal/screen_window.h"

namespace terminal {

ScreenWindow WindowFor(int rows, int columns) {
  ScreenWindow window;
  window.fits = rows >= kLeastRows && columns >= pc::kColumns;
  window.firstRow = window.fits && rows == kLeastRows ? 1 : 0;
  return window;
}

int HintsOnTerminal(const pc::ScrollHint* hints, int count, int firstRow, pc::ScrollHint* out) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    pc::ScrollHint h = hints[i];
    int top = h.top < firstRow ? 0 : h.top - firstRow;
    int bottom = h.bottom - firstRow;
    int lines = h.lines > 0 ? h.lines : -h.lines;
    if (bottom < 0 || bottom - top + 1 <= lines) continue;
    h.top = static_cast<uint8_t>(top);
    h.bottom = static_cast<uint8_t>(bottom);
    out[kept++] = h;
  }
  return kept;
}

}  // namespace terminal
