// Folding of lines wider than the row, for --wrap. A line is broken at the last blank that
// fits, or cut at the width when a word is longer; the blanks at a break are dropped and a
// continuation starts with the line's own indentation when that leaves half the row or more.
// Pieces are never split, so notation stays whole; a style run open at a fold is closed
// there and opened again on the next line, so that every row shows its own runs.
#pragma once
#include <functional>
#include <vector>

#include "tools/tavrin/pieces.h"

namespace tavrin {

// What folding carries from one line of the text to the next.
struct FoldState {
  bool open[3] = {false, false, false};  // the author's runs open where the last line ended
  int nextLine = 1;                      // the folded line that the next part becomes
};

// One part of a text line: columns from `fromColumn` on moved to `line`, shifted by `shift`.
struct FoldSegment {
  int fromColumn;
  int line;
  int shift;
};

// Folds one line of the text to at most `width` columns: each part, numbered on from
// state.nextLine, goes to `emit` as soon as it is made, and where the line's columns went to
// `segment` (when given), in column order, the first from the smallest column on. A single
// piece wider than the row (a tab in a very narrow one) stays, and the width check reports it.
void FoldLine(const PieceLine& line, int width, FoldState& state,
              const std::function<void(const PieceLine& part, int number)>& emit,
              const std::function<void(const FoldSegment&)>* segment = nullptr);

}  // namespace tavrin
