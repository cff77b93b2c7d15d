// Placeholder until links land: no menu picks are followed yet.
#include "navigate/links.h"

bool HasMenuPicks() { return false; }
void FollowLink(ViewerState&, uint16_t) {}
void PickOnPage(ViewerState&, uint8_t) {}
void GotoMenuPick(ViewerState&, uint8_t) {}
