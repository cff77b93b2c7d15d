// ViewerState: the viewer's one state record, owned by RunViewer for the whole run and
// handed by reference to every command: the document and its line index, and what carries
// over from one command to the next. Positions are 1-based into DocText; lines are body
// line numbers from 1.
#pragma once
#include <cstdint>

#include "document/document_text.h"
#include "screen/pstring.h"

inline constexpr uint8_t kBodyRows = 23;  // rows 2 to 24

// Fields in the order of the design; "search", "print run" and "drawing" mark the working
// values of one command, the rest carry over from one command to the next or are fixed once
// start-up is done.
struct ViewerState : DocumentText {
  uint16_t LastHitPos = 0;    // position of the last character of the last match; 0 before any (FindText)
  uint16_t MatchIndex = 0;    // search: 1-based index of the next SearchKey character to match
  uint8_t KeyLength = 0;      // search: length of SearchKey, 1 to 28
  uint8_t MidLine = 0;        // print run: a character other than a line end was sent since the last one
  uint8_t SavedAttr = 0;      // CurrentColor as found at start, given back by ShutDown (PrepareDocument)
  uint16_t PageNumber = 0;    // print run: the page being printed, from 1
  uint16_t LinesOnPage = 0;   // print run: line ends sent since the top of the page's body, 0 to PageLength - 12
  uint8_t PrinterFailed = 0;  // print run: a write to the printer failed; the run's end says so
  uint16_t HitLine = 0;       // line of the last match, 1 to LineCount; 0 before any (FindText)
  // Line on the last body row drawn: after a full page the line on row 24, whose top row shows
  // BottomLine - 22. Rows past the end count, so it may exceed LineCount. Every command that
  // places or moves the page writes it.
  uint16_t BottomLine = 0;
  uint16_t ScanPos = 0;     // search: position of the character being compared
  String255 ParamText;      // the command-line parameter (start-up)
  uint8_t LastKey = 0;      // dispatch code of the key being handled, 0 before the first (HandleKey)
  uint8_t Searching = 0;    // search: the match is not complete yet
  uint8_t PageLength = 66;  // printer page length in lines: 66, or 13 to 199 as the dialog sets it
};
