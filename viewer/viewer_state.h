// ViewerState: the viewer's one state record, owned by RunViewer for the whole run and
// handed by reference to every command. Positions are 1-based into DocText; lines are
// body line numbers from 1.
#pragma once
#include <cstdint>

#include "screen/pstring.h"
#include "viewer/document_block.h"

inline constexpr uint16_t kLineStartEntries = 7000;  // entries 1 to 7000 of the line index
inline constexpr uint16_t kMaxLines = kLineStartEntries - 2;  // LineCount + 2 entries must fit
inline constexpr uint16_t kSentinel = 0xFFF0;        // a position past any text
inline constexpr uint8_t kMaxMenuPicks = 9;
inline constexpr uint16_t kMenuPickLines = 99;      // markers in lines 1 to 99 are menu picks
inline constexpr uint8_t kBodyRows = 23;             // rows 2 to 24

struct ViewerState {
  uint16_t LastHitPos = 0;    // position of the last character of the previous match
  uint16_t MatchIndex = 0;    // 1-based index of the next SearchKey character to match
  uint8_t KeyLength = 0;      // length of SearchKey during a search, 1 to 28
  uint8_t MidLine = 0;        // print run: a character other than a line end since the last one
  uint8_t SavedAttr = 0;      // CurrentColor as found at start
  uint16_t PageNumber = 0;    // page being printed, from 1
  uint16_t FirstTextPos = 1;  // first position of the body (after the header line)
  uint16_t DrawColumn = 1;    // next screen column while a row is drawn, 1 to 81+
  const uint8_t* TextRef = nullptr;  // DocText
  uint16_t HitLine = 0;       // line of the last match; a link's target; LinesOnPage in a print run
  uint16_t BottomLine = 0;    // line on the last body row drawn (row 24 after a page), may exceed LineCount
  uint16_t ScanPos = 0;       // position of a running search
  uint16_t LineCount = 0;     // body lines, 0 to 6998
  uint16_t DrawPos = 1;       // position from which the next body row is drawn
  uint16_t TextEnd = 0;       // last position of the text, DocLength - 1
  String255 ParamText;        // the command-line parameter
  uint8_t LastKey = 0;        // upper-cased code of the key being handled, 0 before the first
  uint16_t LineStart[kLineStartEntries + 1] = {};  // entries 1 to 7000; entry 0 is unused
  uint8_t Searching = 0;      // the running search has not completed its match yet
  uint8_t PageLength = 66;    // printer page length in lines: 66 or 13 to 199
  uint16_t MenuPick[kMaxMenuPicks + 1] = {};  // entries 1 to 9: positions of link markers
};

// The character at text position p; a position outside 1 to 20000 reads as 0.
inline uint8_t DocChar(const ViewerState& state, uint16_t p) {
  return (p >= 1 && p <= kDocTextSize) ? state.TextRef[p - 1] : 0;
}

// The last position that a scan may read: DocLength, but never past the 20000th character.
inline uint16_t LastReadablePos(uint16_t docLength) {
  return docLength < kDocTextSize ? docLength : kDocTextSize;
}
