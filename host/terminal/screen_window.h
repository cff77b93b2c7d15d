// Which rows of the emulated 80 x 25 screen a terminal of a given size shows: all of them
// from its top left on 25 rows or more, rows 2 to 25 on exactly 24 rows (the title bar then
// goes to the terminal's own title), none on a smaller one, which shows a notice instead.
#pragma once
#include "host/pc/emulated_pc.h"

namespace terminal {

struct ScreenWindow {
  bool fits = false;  // false: the terminal is too small and shows the notice
  int firstRow = 0;   // the emulated row (0-based) on the terminal's first row
};

inline constexpr int kLeastRows = pc::kRows - 1;  // the title bar may leave the screen

ScreenWindow WindowFor(int rows, int columns);

// The scroll hints as rows of the terminal: moved up by firstRow and cut to the rows shown.
// A hint that keeps no row to scroll is left out. Returns the number written to `out`,
// which has room for `count`.
int HintsOnTerminal(const pc::ScrollHint* hints, int count, int firstRow, pc::ScrollHint* out);

}  // namespace terminal
