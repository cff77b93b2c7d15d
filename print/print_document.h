// The P command: the print dialog on row 25 and the print run to the printer or a file.
// Every way out leaves the output closed and no I/O error pending; the caller redraws the
// command line.
#pragma once

#include "machine/pstring.h"
#include "page/viewer_state.h"
#include "print/print_job.h"

void PrintDocument(ViewerState& state);
// The job that the last P command's dialog built, with its run's count of pages and lines
// (the test host reads it).
const PrintJob& LastPrintJob();
bool PrinterReady();
// The document body as plain text on the standard output, for a reader whose output is not
// a terminal: style characters and links dropped, tabs as 8 blanks, every line ended by LF,
// other control characters as blanks. Returns the I/O error code of the writes, 0 when all
// went out.
uint16_t WriteBodyPlain(ViewerState& state);
