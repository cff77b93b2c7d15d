// The codes and limits of the reader's document text, as the generator writes and checks
// them. The codes (document/text_codes.h), the block layout and the viewer's own limits come
// from the viewer's headers, so the generator follows them if they change.
#pragma once
#include <array>
#include <cstdint>

#include "document/columns.h"
#include "document/document_block.h"
#include "document/document_text.h"
#include "document/larger_text.h"

namespace tavrin {

inline constexpr uint8_t kLineFeed = 10;

// The style codes as bits of one word, so that a byte is tested without a walk of the list.
inline constexpr uint32_t kStyleByteBits = [] {
  uint32_t bits = 0;
  for (uint8_t style : kStyleCodeValues) bits |= uint32_t{1} << style;
  return bits;
}();
static_assert(
    [] {
      for (uint8_t style : kStyleCodeValues)
        if (style >= 32) return false;
      return true;
    }(),
    "every style code is a bit of the word");

inline bool IsStyleByte(uint8_t c) { return c < 32 && (kStyleByteBits >> c & 1) != 0; }
inline bool IsDigitByte(uint8_t c) { return c >= '0' && c <= '9'; }

// Bytes that mean something to the reader and so never come from a typed glyph: the style
// codes, the link marker, the tab and the line end.
inline bool IsCodeByte(uint8_t c) { return IsStyleByte(c) || c == kLinkMarker || c == kTab || c == kCR; }

inline constexpr int kColumns = kRowColumns;           // a body row: margin plus line
inline constexpr int kTitleColumns = kRowColumns - 1;  // column 80 of the title bar stays blank
inline constexpr int kMaxMargin = kRowColumns - 1;     // leaves at least one column of text
inline constexpr int kMaxTextLength = kDocTextSize;    // in the block; header line and final CR included
inline constexpr int kMaxBodyLines = kMaxLines;        // in the block; the line index needs LineCount + 2
// A POSIX or web reader keeps a larger text after the program (document/larger_text.h).
inline constexpr int kMaxLargerLength = static_cast<int>(kLargerTextSize);
inline constexpr int kMaxLargerLines = kLargerMaxLines;
inline constexpr int kMenuLinks = kMaxMenuPicks;   // Alt-1 to Alt-9
inline constexpr int kMenuLines = kMenuPickLines;  // links in lines 1 to 99 are menu picks

// The locator mark: a length-prefixed "ZZZZZ", 88 bytes into the block.
inline constexpr std::array<uint8_t, 6> kLocatorMark = {5, 'Z', 'Z', 'Z', 'Z', 'Z'};

// Header flags.
inline constexpr uint8_t kFlagNone = '#', kFlagPrinter = 'p', kFlagFile = 'f';

}  // namespace tavrin
