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
