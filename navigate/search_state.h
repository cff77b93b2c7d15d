// What the search keeps from one command to the next, beside ViewerState: the text that a
// Repeat searches for.
#pragma once
#include <cstdint>

#include "machine/pstring.h"
#include "screen/line_editor.h"

// Kept from one command to the next: what a Repeat searches for.
struct SearchState {
  // The text of the last Find as typed, 0 to 28 characters, empty at start-up (start-up and
  // FindText write it); FollowLink collects a link's digits here too, so a Repeat after a
  // link searches for them.
  PString<kSearchTextCapacity> SearchText;
  PString<kSearchTextCapacity> SearchKey;  // SearchText upper-cased by the last search (FindText)
};

extern SearchState Search;
