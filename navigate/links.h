// Line-number links (a link marker followed by the digits of a line) and menu picks.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"

bool HasMenuPicks();
// Makes the link's line the top line, or refuses a bad number with a bell and a message.
void FollowLink(ViewerState& state, TextPos markerPos);
// The digit key ('1' to '9', as dispatched): follows the first link on the page that the digit
// stands directly before.
void PickOnPage(ViewerState& state, uint8_t key);
// Alt-1 to Alt-9 follow menu pick n; Alt-0 (n = 0) shows the page of the first one.
void GotoMenuPick(ViewerState& state, uint8_t n);
// The digit ('1' to '9') of the menu entry drawn at a cell of the page (column 1 to 80, body
// row 2 to 24), or 0: a cell that shows a digit of the text, as the page draws its line (the
// margin, then each piece's columns by the column rule), with a link directly after it, style
// codes between. Where a host takes a click or tap on the screen as that digit's key.
uint8_t MenuDigitAt(const ViewerState& state, uint8_t column, uint8_t row);
