// The print run: the characters of a range through EmitChar to the open PrintOut, in pages
// of PageLength - 12 text lines with numbered headers and form feeds on the printer, with
// Esc to cancel, an optional pause at each page end, and a stop on a write error in a file.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"

// Text positions of one P command, both inclusive (start > end is an empty range).
struct PrintRange {
  TextPos start = 1;
  TextPos end = 0;
  bool pauseEachPage = false;
};

// Runs the range to PrintOut (already open; on the printer the page-length command is sent)
// and closes PrintOut however the run ends. The run state (PageNumber, MidLine and
// LinesOnPage) stays in the state record.
void RunPrint(ViewerState& state, const PrintRange& range);

// The header of page PageNumber: the number right-aligned in 73 columns, ".", CR LF, then
// five empty lines.
void PrintPageHeader(ViewerState& state);

// Character 7 on the console.
void SoundBell();
