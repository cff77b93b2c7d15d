// The document block as shipped: the fixed character sets, the default flags and colours,
// the locator mark, and a short text that a generator replaces with the real document.
#include "document/document_block.h"

namespace {

constexpr char kShippedText[] =
    "#Tavrin reader\r"
    "\r"
    "  This reader carries no document of its own yet.\r"
    "\r"
    "  Make one with:  tavrin make guide.txt -o guide\r";

constexpr void AddToSet(uint8_t (&set)[32], int c) { set[c >> 3] = static_cast<uint8_t>(set[c >> 3] | 1 << (c & 7)); }

constexpr DocumentBlock MakeShippedBlock() {
  DocumentBlock b{};
  b.EpsonCodes = 1;
  b.StyleToFile = 1;
  for (int c : kStyleCodeValues) AddToSet(b.StyleCodes, c);
  for (int c = '0'; c <= '9'; ++c) AddToSet(b.Digits, c);
  for (int c = 32; c <= 125; ++c)
    b.EditableChars[(c >> 3) - 4] = static_cast<uint8_t>(b.EditableChars[(c >> 3) - 4] | 1 << (c & 7));
  // The mark exists only here, inside the block, so that it is found exactly once.
  b.LocatorMark[0] = 5;
  for (int i = 1; i < 6; ++i) b.LocatorMark[i] = 'Z';
  constexpr int length = sizeof(kShippedText) - 1;
  for (int i = 0; i < kDocTextSize; ++i) b.DocText[i] = i < length ? static_cast<uint8_t>(kShippedText[i]) : ' ';
  StoreDocLength(b.DocLength, length + 1);
  b.BlockStatusColor = 0x8A;
  b.BlockNormalColor = 0x1B;
  b.BlockHighlightColor = 0x1E;
  return b;
}

}  // namespace

// Writable initialised data, kept in the file even though nothing names it from outside.
__attribute__((used)) DocumentBlock gDocumentBlock = MakeShippedBlock();

uint16_t DocLength() {
  uint16_t stored = LoadDocLength(Block().DocLength);
  if (stored < 2) return 2;
  return stored > kDocTextSize + 1 ? kDocTextSize + 1 : stored;
}
