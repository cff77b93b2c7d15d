// Which rows of the emulated 80 x 25 screen a terminal of a given size shows, and where: all
// of them on 25 rows or more, rows 2 to 25 on exactly 24 rows (the title bar then goes to the
// terminal's own title), none on a smaller one, which shows a notice instead. A larger
// terminal shows them centred (whole cells), on black around them, as a monitor shows its
// border.
#pragma once
#include "host/pc/emulated_pc.h"

namespace terminal {

struct ScreenWindow {
  bool fits = false;  // false: the terminal is too small and shows the notice
  int firstRow = 0;   // the emulated row (0-based) on the screen's first terminal row
  int top = 0;        // the terminal row (0-based) that shows the emulated row firstRow
  int left = 0;       // the terminal column (0-based) that shows the emulated column 0
};

inline constexpr int kLeastRows = pc::kRows - 1;  // the title bar may leave the screen

ScreenWindow WindowFor(int rows, int columns);
// The rows from firstRow on, centred in a terminal of rows x columns (at the top left of one
// too small for them).
ScreenWindow PlaceScreen(int rows, int columns, int firstRow);

// The scroll hints as rows of the terminal: moved up by firstRow, cut to the rows shown, and
// down by `top`. A hint that keeps no row to scroll is left out. Returns the number written
// to `out`, which has room for `count`.
int HintsOnTerminal(const pc::ScrollHint* hints, int count, int firstRow, pc::ScrollHint* out, int top = 0);

}  // namespace terminal
