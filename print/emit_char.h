// The print output and the translation of one document character into the bytes that reach
// it: on the printer, style codes become Epson ESC/P sequences (or nothing); in an export
// file they stay as their own bytes or are dropped. Line ends become CR LF, tabs 8 blanks.
#pragma once
#include <cstdint>

#include "screen/pstring.h"
#include "screen/text_file.h"

// The destination of the P command, chosen by its dialog.
struct PrintChoice {
  bool ToFile = false;  // the print output is an export file (true) or the printer; read by EmitChar and the run
};

extern PrintChoice Print;

// The printer device or the export file, bound and opened by the print dialog.
extern TextFile PrintOut;

// Writes the bytes for c to PrintOut (0 to 8 of them) and sets PrintError when the output
// of this character failed. The pending error is taken, so the next character is tried afresh.
void EmitChar(uint8_t c);

// ESC followed by the sequence, as one write, when EpsonCodes is set; nothing otherwise.
void SendEscape(Text sequence);
