// The print run: the characters of a range through EmitChar to the open PrintOut, in pages
// of PageLength - 12 text lines with numbered headers and form feeds on the printer, with
// Esc to cancel, an optional pause at each page end, and a stop on a write error in a file.
#pragma once
#include <cstdint>

#include "page/viewer_state.h"
#include "print/print_job.h"

// Runs the job's range to PrintOut (already open; on the printer the page-length command is
// sent) and closes PrintOut however the run ends. The run counts its pages and lines in the
// job.
void RunPrint(ViewerState& state, PrintJob& job);

// The header of the job's page PageNumber: the number right-aligned in 73 columns, ".",
// CR LF, then five empty lines.
void PrintPageHeader(const PrintJob& job);
