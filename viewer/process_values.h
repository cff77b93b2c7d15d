// The process-wide values of the viewer beside ViewerState: the search state and the print
// destination. The option flags PrintAllowed, FileAllowed, PrintError, EpsonCodes,
// StyleToFile and ScreenOnly live in the document block, the colours in screen/colors.h, the
// line editor's state in screen/line_editor.h, the adapter's in screen/adapter.h.
#pragma once
#include <cstdint>

#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/line_editor.h"
#include "screen/pstring.h"

inline constexpr uint8_t kSearchTextCapacity = 28;  // the Find field and the dialog answers

// Kept from one command to the next: what a Repeat searches for.
struct SearchState {
  // The text of the last Find as typed, 0 to 28 characters, empty at start-up (start-up and
  // FindText write it); FollowLink collects a link's digits here too, so a Repeat after a
  // link searches for them.
  PString<kSearchTextCapacity> SearchText;
  PString<kSearchTextCapacity> SearchKey;  // SearchText upper-cased by the last search (FindText)
};

extern SearchState Search;

// The destination of the P command, chosen by its dialog.
struct PrintChoice {
  bool ToFile = false;  // the print output is an export file (true) or the printer; read by EmitChar and the run
};

extern PrintChoice Print;
