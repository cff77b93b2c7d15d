// The codes and limits of the reader's document text, as the generator writes and checks
// them. The codes (document/text_codes.h), the block layout and the viewer's own limits come
// from the viewer's headers, so the generator follows them if they change. The generator reads
// its texts through the document's own walk (document/text_walk.h), over a record that takes
// its style codes and digits from the sets below, which are also the sets it asks of a block
// it finds in a program file.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "document/columns.h"
#include "document/document_block.h"
#include "document/document_text.h"
#include "document/larger_text.h"
#include "document/text_walk.h"

namespace tavrin {

inline constexpr uint8_t kLineFeed = 10;

// A 256-bit set laid out as the block's StyleCodes and Digits.
using CodeSet = std::array<uint8_t, 32>;

constexpr CodeSet SetOf(bool (*member)(uint8_t)) {
  CodeSet set{};
  for (int c = 0; c < 256; ++c)
    if (member(static_cast<uint8_t>(c))) set[c >> 3] = static_cast<uint8_t>(set[c >> 3] | 1 << (c & 7));
  return set;
}

// The style codes and digits that the generator writes and that a made block holds.
inline constexpr CodeSet kStyleCodeSet = SetOf([](uint8_t c) {
  for (uint8_t style : kStyleCodeValues)
    if (c == style) return true;
  return false;
});
inline constexpr CodeSet kDigitSet = SetOf([](uint8_t c) { return c >= '0' && c <= '9'; });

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
// The generator's tests of a byte agree with the sets a made block holds.
static_assert(
    [] {
      for (int c = 0; c < 256; ++c) {
        uint8_t b = static_cast<uint8_t>(c);
        bool style = c < 32 && (kStyleByteBits >> c & 1) != 0;
        if (style != ((kStyleCodeSet[c >> 3] >> (c & 7) & 1) != 0)) return false;
        if ((b >= '0' && b <= '9') != ((kDigitSet[c >> 3] >> (c & 7) & 1) != 0)) return false;
      }
      return true;
    }(),
    "the byte tests and the sets agree");

// A record for the document's walk over `text`, its body from index `from`: every byte of the
// text may be read, with the generator's sets.
inline DocumentText TextRecord(const std::vector<uint8_t>& text, size_t from = 0) {
  DocumentText doc;
  doc.TextRef = text.data();
  doc.TextSize = doc.TextEnd = static_cast<TextPos>(text.size());
  doc.FirstTextPos = static_cast<TextPos>(from + 1);
  doc.StyleCodes = kStyleCodeSet.data();
  doc.Digits = kDigitSet.data();
  return doc;
}
// The text position of index i of the text, and back.
inline constexpr TextPos PosOf(size_t i) { return static_cast<TextPos>(i + 1); }
inline constexpr size_t IndexOf(TextPos p) { return p - 1; }

// Bytes that mean something to the reader and so never come from a typed glyph: the style
// codes, the link marker, the tab and the line end.
inline bool IsCodeByte(uint8_t c) { return IsStyleByte(c) || c == kLinkMarker || c == kTab || c == kCR; }

// The limits are the document's own: a body row of kRowColumns, a block text of kDocTextSize
// characters (header line and final CR included) and kMaxLines lines, a larger text of
// kLargerTextSize characters and kLargerMaxLines lines, and kMaxMenuPicks menu picks among
// the links of the first kMenuPickLines lines. These two are the generator's own:
inline constexpr int kTitleColumns = kRowColumns - 1;  // column 80 of the title bar stays blank
inline constexpr int kMaxMargin = kRowColumns - 1;     // leaves at least one column of text

// The locator mark: a length-prefixed "ZZZZZ", 88 bytes into the block.
inline constexpr std::array<uint8_t, 6> kLocatorMark = {5, 'Z', 'Z', 'Z', 'Z', 'Z'};

// Header flags.
inline constexpr uint8_t kFlagNone = '#', kFlagPrinter = 'p', kFlagFile = 'f';

}  // namespace tavrin
