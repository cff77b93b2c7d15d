// Folding of lines wider than the row, for --wrap. A line is broken at the last blank that
// fits, or cut at the width when a word is longer; the blanks at a break are dropped and a
// continuation starts with the line's own indentation when that leaves half the row or more.
// Pieces are never split, so notation stays whole; a style run open at a fold is closed
// there and opened again on the next line, so that every row shows its own runs.
#pragma once
#include <vector>

#include "tools/tavrin/pieces.h"

namespace tavrin {

struct FoldedText {
  std::vector<PieceLine> lines;  // the folded lines, their places renumbered
  std::vector<int> firstLine;    // [n]: the folded line where line n of the text starts ([0] unused)

  // Where a place in the unfolded text stands in the folded one.
  SourcePos Place(SourcePos unfolded) const;

  // One part of a text line: columns from `fromColumn` on moved to `line`, shifted by `shift`.
  struct Segment {
    int fromColumn;
    int line;
    int shift;
  };
  std::vector<std::vector<Segment>> segments;  // [n - 1], in column order
};

// Folds the lines to at most `width` columns. A single piece wider than the row (a tab in a
// very narrow one) stays, and the width check reports it.
FoldedText FoldLines(std::vector<PieceLine> lines, int width);

}  // namespace tavrin
