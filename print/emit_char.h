// The print output and the translation of one document character into the bytes that reach
// it: on the printer, style codes become Epson ESC/P sequences (or nothing); in an export
// file they stay as their own bytes or are dropped. Line ends become CR LF, tabs 8 blanks.
#pragma once
#include <cstdint>

#include "machine/pstring.h"
#include "print/print_job.h"
#include "screen/text_file.h"

// The printer device or the export file, bound and opened by the print dialog.
extern TextFile PrintOut;

// Writes the bytes for c to PrintOut (0 to 8 of them), as the job's destination and answers
// say; true when the output of this character failed, which the block's PrintError records
// too. The pending error is taken, so the next character is tried afresh.
[[nodiscard]] bool EmitChar(const PrintJob& job, uint8_t c);

// ESC followed by the sequence, as one write, when the job's EpsonCodes is set; nothing
// otherwise.
void SendEscape(const PrintJob& job, Text sequence);
