// The document as the viewer reads it: the text in the block, where its body starts and
// ends, and the line index over the body. Positions are 1-based into DocText; lines are body
// line numbers from 1. Start-up fills it once (ReadHeader, BuildLineIndex); every command
// reads it.
#pragma once
#include <cstdint>

#include "document/document_block.h"

inline constexpr uint16_t kLineStartEntries = 7000;           // entries 1 to 7000 of the line index
inline constexpr uint16_t kMaxLines = kLineStartEntries - 2;  // LineCount + 2 entries must fit
inline constexpr uint16_t kSentinel = 0xFFF0;                 // a position past any text
inline constexpr uint8_t kMaxMenuPicks = 9;
inline constexpr uint16_t kMenuPickLines = 99;  // markers in lines 1 to 99 are menu picks

struct DocumentText {
  const uint8_t* TextRef = nullptr;  // DocText (PrepareDocument)
  uint16_t FirstTextPos = 1;         // first position of the body, after the header line (ReadHeader)
  uint16_t TextEnd = 0;              // last position of the text: DocLength - 1, or the end of line 6998 (start-up)
  uint16_t LineCount = 0;            // body lines, 0 to 6998 (BuildLineIndex)
  uint16_t LineStart[kLineStartEntries + 1] = {};  // the line index, entries 1 to 7000 (BuildLineIndex)
  uint16_t MenuPick[kMaxMenuPicks + 1] = {};       // entries 1 to 9: positions of link markers (BuildLineIndex)
};

// The character at text position p; a position outside 1 to 20000 reads as 0.
inline uint8_t DocChar(const DocumentText& text, uint16_t p) {
  return (p >= 1 && p <= kDocTextSize) ? text.TextRef[p - 1] : 0;
}

// The last position that a scan may read: DocLength, but never past the 20000th character.
inline uint16_t LastReadablePos(uint16_t docLength) { return docLength < kDocTextSize ? docLength : kDocTextSize; }
