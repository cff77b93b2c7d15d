// The column rule: how many columns of a row each piece of the text takes. The page draws
// by it, the highlight finds a match's cells by it, and the generator checks widths and
// folds lines by it, so a line that the generator lets through is a line that fits the row.
#pragma once
#include <cstdint>

#include "document/text_codes.h"

inline constexpr uint8_t kRowColumns = 80;  // a body row and the title bar: the screen's width

// A character one column, a tab eight whatever the column; a style code none, and a link
// none: its marker and the target digits after it are hidden. A line end takes none.
inline constexpr uint8_t PieceColumns(TextPiece piece) {
  switch (piece) {
    case TextPiece::Char: return 1;
    case TextPiece::Tab: return kTabWidth;
    default: return 0;
  }
}

// One byte of a body line, for a reader that passes over a link's digits itself.
inline constexpr uint8_t ByteColumns(uint8_t c, bool styleCode) { return PieceColumns(PieceOf(c, styleCode)); }

// The title bar shows every byte of the header line as a character except the tab.
inline constexpr uint8_t TitleColumns(uint8_t c) { return c == kTab ? kTabWidth : 1; }
