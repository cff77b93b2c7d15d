// One P command from its dialog to the end of its run: what the dialog answered, which it
// builds afresh at every P command and hands to the run, and what the run counts as it
// goes. PageLength, which carries over from one command to the next, stays in ViewerState;
// the dialog copies it in.
#pragma once
#include <cstdint>

#include "document/document_text.h"

struct PrintJob {
  // The dialog's answers.
  bool ToFile = false;         // the print output is an export file (true) or the printer
  bool ScreenOnly = false;     // the lines on the screen only, or the whole document
  TextPos RangeStart = 1;      // text positions of what is printed, both inclusive
  TextPos RangeEnd = 0;        // (RangeStart > RangeEnd: nothing)
  bool PauseEachPage = false;  // the printer run asks before each new page
  uint8_t PageLength = 66;     // printer page length in lines: ViewerState's, as the dialog left it
  bool EpsonCodes = true;      // printer: style codes become escape sequences
  bool StyleToFile = true;     // export: style codes go into the file as themselves
  // The run's count.
  uint16_t PageNumber = 0;     // the page being printed, from 1
  uint16_t LinesOnPage = 0;    // line ends sent since the top of the page's body, 0 to PageLength - 12
  bool MidLine = false;        // a character other than a line end was sent since the last one
  bool PrinterFailed = false;  // a write to the printer failed; the run's end says so
};
