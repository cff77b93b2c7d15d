// ViewerState: the viewer's one state record, owned by RunViewer for the whole run and
// handed by reference to every command: the document and its line index, and what carries
// over from one command to the next. Positions are 1-based into the text; lines are body
// line numbers from 1.
#pragma once
#include <cstdint>

#include "document/document_text.h"

inline constexpr uint8_t kBodyRows = 23;  // rows 2 to 24

// Fields in the order of the design, each carried over from one command to the next or
// fixed once start-up is done. The working values of one command are the command's own:
// the search's scan (find_text.cpp), the drawing's position (render.cpp), the print job
// (print/print_job.h).
struct ViewerState : DocumentText {
  TextPos LastHitPos = 0;  // position of the last character of the last match; 0 before any (FindText)
  uint8_t SavedAttr = 0;   // CurrentColor as found at start, given back by ShutDown (PrepareDocument)
  uint16_t HitLine = 0;    // line of the last match, 1 to LineCount; 0 before any (FindText)
  TextPos HitStart = 0;    // position of the first character of the last match (FindText)
  // Line on the last body row drawn: after a full page the line on row 24, whose top row shows
  // BottomLine - 22. Rows past the end count, so it may exceed LineCount. Every command that
  // places or moves the page writes it.
  uint16_t BottomLine = 0;
  uint8_t PageLength = 66;  // printer page length in lines: 66, or 13 to 199 as the dialog sets it
  // Repeat's gate: the last line edit, the Find prompt's (FindText) or a print-dialog field's
  // (PrintDocument), ended with Enter (true) or Esc; false before any.
  bool EditAccepted = false;
};
