// The document as the viewer reads it: the text in the block, where its body starts and
// ends, and the line index over the body. Positions are 1-based into DocText; lines are body
// line numbers from 1. Start-up fills it once (ReadHeader, BuildLineIndex); every command
// reads it.
#pragma once
#include <cstdint>

#include "document/document_block.h"
#include "document/larger_text.h"

// Text positions count from 1. Where only the block's text exists (the DOS build), they are
// 16-bit as the block's DocLength; where a larger text may be read, 32-bit.
#if defined(TAVRIN_BLOCK_ONLY)
using TextPos = uint16_t;
#else
using TextPos = uint32_t;
#endif

inline constexpr uint16_t kBlockLineEntries = 7000;           // the block's index: entries 1 to 7000
inline constexpr uint16_t kMaxLines = kBlockLineEntries - 2;  // a block text's lines: LineCount + 2 entries fit
inline constexpr uint16_t kSentinel = 0xFFF0;                 // past any block text
#if defined(TAVRIN_BLOCK_ONLY)
inline constexpr uint16_t kLineStartEntries = kBlockLineEntries;
inline constexpr TextPos kLargerSentinel = kSentinel;
#else
inline constexpr uint16_t kLineStartEntries = kLargerMaxLines + 2;  // a larger text's 65000 lines and two
inline constexpr TextPos kLargerSentinel = kLargerSentinelValue;    // past any larger text
#endif
inline constexpr uint8_t kMaxMenuPicks = 9;
inline constexpr uint16_t kMenuPickLines = 99;  // markers in lines 1 to 99 are menu picks

struct DocumentText {
  const uint8_t* TextRef = nullptr;  // DocText, or the larger text (OpenText)
  TextPos TextSize = kDocTextSize;   // positions the text has: 20000 in the block, the larger text's length
  uint16_t MaxLines = kMaxLines;     // lines the index takes: 6998 for the block, 65000 for a larger text
  TextPos FirstTextPos = 1;          // first position of the body, after the header line (ReadHeader)
  TextPos TextEnd = 0;               // last position of the text: DocLength - 1, or the end of line MaxLines (start-up)
  uint16_t LineCount = 0;            // body lines, 0 to MaxLines (BuildLineIndex)
  // The line index, entries 1 to MaxLines + 2 (BuildLineIndex): for a block text the document
  // layer's static table, which as zero-initialised data takes no room in the program file;
  // for a larger text the index that came with it, or the host's table that BuildLineIndex
  // fills (IndexTable; both given with the text, OpenText).
  const TextPos* LineStart = nullptr;
  TextPos* IndexTable = nullptr;  // where BuildLineIndex writes a larger text's index; null when it came built
  // Bit k (bit k mod 8 of byte k div 8) set: body line k holds a style code or a link marker.
  // Null where it is not kept (the DOS build) or cannot be told (a style code of 32 or more).
  const uint8_t* CodedLines = nullptr;
  TextPos MenuPick[kMaxMenuPicks + 1] = {};  // entries 1 to 9: positions of link markers (BuildLineIndex)
  // The 256-bit sets (laid out as the block's) that tell the walk which bytes are style codes
  // and digits: the block's StyleCodes and Digits (OpenText), or the generator's own.
  const uint8_t* StyleCodes = nullptr;
  const uint8_t* Digits = nullptr;
};

// The character at text position p; a position outside 1 to TextSize reads as 0.
inline uint8_t DocChar(const DocumentText& text, TextPos p) {
  return (p >= 1 && p <= text.TextSize) ? text.TextRef[p - 1] : 0;
}

// Whether c is a style code, or a digit, of this text's sets.
inline bool IsStyleCodeOf(const DocumentText& text, uint8_t c) { return InSet(text.StyleCodes, c); }
inline bool IsDigitOf(const DocumentText& text, uint8_t c) { return InSet(text.Digits, c); }

// Whether body line k may hold a style code or a link marker.
inline bool LineHasCodes(const DocumentText& text, uint16_t k) {
  return !text.CodedLines || (text.CodedLines[k >> 3] >> (k & 7)) & 1;
}

// The last position that a scan may read: TextEnd, but never past the text's last position.
inline TextPos LastReadablePos(const DocumentText& text) {
  return text.TextEnd < text.TextSize ? text.TextEnd : text.TextSize;
}

// A larger text as start-up got it from the host: where it lies, its length, and either the
// line index that came with it (entries 0 to carriedLines + 2 and their code bits, unchecked)
// or the table to build its index in; all empty when the host has none.
struct LargerText {
  const uint8_t* text = nullptr;
  uint32_t length = 0;
  uint32_t* index = nullptr;
  const uint32_t* carried = nullptr;
  uint32_t carriedLines = 0;
  const uint8_t* carriedCodes = nullptr;
};

// Whether a carried index fits its text of `length` characters, so that every position it
// gives lies in the text: at most kLargerMaxLines lines, the sentinel first and last, the
// first line at `firstTextPos`, each line starting after the one before, and the last entry
// the position after the text. Reads the index's entries, never the text.
bool CarriedIndexFits(const uint32_t* entries, uint32_t lines, uint32_t length, uint32_t firstTextPos);

// Points the record at the document: the block's text, or for a block in the larger form the
// larger text with its index or the table for one (a short notice when there is none whole,
// or its index does not fit it), and the block's style-code and digit sets; sets TextSize,
// MaxLines, TextEnd, LineStart or IndexTable, and for a carried index LineCount and CodedLines.
// Called once by start-up, before ReadHeader.
void OpenText(DocumentText& text, const LargerText& larger);
