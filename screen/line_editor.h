// The one-line editor: a field of MaxLen cells at (column, row) in which the user types and
// corrects a short text, with insert and overwrite, the arrows, Home, End, Del, Backspace,
// Enter and Esc. The cursor shows only while editing.
#pragma once
#include <cstdint>

#include "screen/pstring.h"

// Returns the final text (the initial text after Esc) and sets accepted to 1 for Enter,
// 0 for Esc. Leaves CurrentColor at NormalColor and the cursor hidden.
String255 EditLine(uint8_t column, uint8_t row, Text initial, uint8_t maxLength, uint16_t& accepted);
