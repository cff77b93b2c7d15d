// The P command: the print dialog on row 25 and the print run to the printer or a file.
#pragma once

#include "screen/pstring.h"
#include "viewer/viewer_state.h"

void PrintDocument(ViewerState& state);
// A question on row 25 answered with Y (true) or N.
bool AskYesNo(ViewerState& state, Text question);
void ShowPrinting();
bool PrinterReady();
// The document body as plain text on the standard output (style characters dropped), for
// a reader whose output is not a terminal.
void WriteBodyPlain(ViewerState& state);
