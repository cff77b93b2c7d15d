// What a host may ask the system about the screen it presents and the run it carries out, so
// that no host repeats a rule of the system (where the page draws a line, which cell is a menu
// entry, where a hit stands): the host owns the record and asks through these.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"

// The digit ('1' to '9') whose key a click or tap on a cell means (column 1 to 80, row 1 to
// 25), or 0: the digit of a menu entry drawn there on the page.
uint8_t MenuDigitOnScreen(const ViewerState& state, int column, int row);
// The cell of the last search's first matched character on the screen (row * 80 + column,
// both from 0), or -1: none, or not on the page.
int HitCellOnScreen(const ViewerState& state);
// Where the last search's match starts in the text, which tells a new hit from the same one
// scrolled; -1 before any.
int32_t HitPosition(const ViewerState& state);
// The printer's page length in lines that the print dialog last set (66 until then).
uint8_t PrinterPageLength(const ViewerState& state);
// The attribute of the reader's body text (the colour scheme's).
uint8_t NormalTextColor();
