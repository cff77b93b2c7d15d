// The one-line editor: a field of MaxLen cells at (column, row) in which the user types and
// corrects a short text, with insert and overwrite, the arrows, Home, End, Del, Backspace,
// Enter and Esc. The cursor shows only while editing. The first typed character replaces the
// initial text; InsertMode (toggled by Ins) carries over from one edit to the next.
#pragma once
#include <cstdint>

#include "screen/pstring.h"

// Returns the final text (the initial text after Esc) and sets accepted to 1 for Enter,
// 0 for Esc. Leaves CurrentColor at NormalColor and the cursor hidden. A field that would
// run past column 80 is cut there; an initial text longer than the field is cut to it.
String255 EditLine(uint8_t column, uint8_t row, Text initial, uint8_t maxLength, uint16_t& accepted);
