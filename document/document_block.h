// The document block: one object of initialised data, 20100 bytes, that carries the
// document, its margin and colours, the option flags and the fixed character sets. The
// generator finds it in the program file by its locator mark and rewrites it; the layout is
// therefore fixed to the byte and checked below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "document/text_codes.h"

inline constexpr uint16_t kDocTextSize = 20000;  // characters of DocText, positions 1 to 20000
inline constexpr uint16_t kBlockSize = 20100;

struct DocumentBlock {
  uint8_t PrintAllowed;  // printing to the printer is offered (0 false, else true)
  uint8_t FileAllowed;   // printing to the printer or to a file is offered
  uint8_t PrintError;    // the last character sent to the print output failed (EmitChar)
  // The print options EpsonCodes, StyleToFile and ScreenOnly keep the values the block was
  // made with (1, 1, 0): the print dialog asks them anew at every P command and keeps the
  // answers in its job (print/print_job.h), so nothing reads or writes them here.
  uint8_t EpsonCodes;
  uint8_t StyleToFile;
  uint8_t Reserved5;
  uint8_t MenuPickCount;  // valid entries of MenuPick, 0 to 9
  uint8_t ScreenOnly;
  uint8_t StyleCodes[32];     // 256-bit set: bit (c mod 8) of byte (c div 8)
  uint8_t Digits[32];         // 256-bit set of '0' to '9'
  uint8_t EditableChars[12];  // bytes 4 to 15 of a 256-bit set (codes 32 to 127)
  uint8_t Reserved84;
  uint8_t LeftMargin;      // blank columns in front of every body row
  uint8_t DocLength[2];    // little-endian: one more than the position of the last character
  uint8_t LocatorMark[6];  // length-prefixed "ZZZZZ"; never read by the viewer
  uint8_t DocText[kDocTextSize];
  uint8_t BlockStatusColor;     // title bar and command line on a colour screen
  uint8_t BlockNormalColor;     // body text on a colour screen
  uint8_t BlockHighlightColor;  // highlighted body text on a colour screen
  uint8_t Reserved20097[3];
};

static_assert(offsetof(DocumentBlock, PrintAllowed) == 0);
static_assert(offsetof(DocumentBlock, FileAllowed) == 1);
static_assert(offsetof(DocumentBlock, PrintError) == 2);
static_assert(offsetof(DocumentBlock, EpsonCodes) == 3);
static_assert(offsetof(DocumentBlock, StyleToFile) == 4);
static_assert(offsetof(DocumentBlock, Reserved5) == 5);
static_assert(offsetof(DocumentBlock, MenuPickCount) == 6);
static_assert(offsetof(DocumentBlock, ScreenOnly) == 7);
static_assert(offsetof(DocumentBlock, StyleCodes) == 8);
static_assert(offsetof(DocumentBlock, Digits) == 40);
static_assert(offsetof(DocumentBlock, EditableChars) == 72);
static_assert(offsetof(DocumentBlock, Reserved84) == 84);
static_assert(offsetof(DocumentBlock, LeftMargin) == 85);
static_assert(offsetof(DocumentBlock, DocLength) == 86);
static_assert(offsetof(DocumentBlock, LocatorMark) == 88);
static_assert(offsetof(DocumentBlock, DocText) == 94);
static_assert(offsetof(DocumentBlock, BlockStatusColor) == 20094);
static_assert(offsetof(DocumentBlock, BlockNormalColor) == 20095);
static_assert(offsetof(DocumentBlock, BlockHighlightColor) == 20096);
static_assert(offsetof(DocumentBlock, Reserved20097) == 20097);
static_assert(sizeof(DocumentBlock) == kBlockSize);
static_assert(alignof(DocumentBlock) == 1);

// Offsets that the generator relies on when it rewrites a block in a program file.
inline constexpr size_t kLocatorOffset = offsetof(DocumentBlock, LocatorMark);

extern DocumentBlock gDocumentBlock;

// The block of this program. Reached through a pointer that the optimiser cannot see
// through, so that a block rewritten in the program file is what the program reads.
inline DocumentBlock& Block() {
  DocumentBlock* block = &gDocumentBlock;
  asm("" : "+r"(block));
  return *block;
}

// Set membership in a 256-bit set laid out as the block's: bit (c mod 8) of byte (c div 8).
inline constexpr bool InSet(const uint8_t* set, uint8_t c) { return (set[c >> 3] >> (c & 7)) & 1; }
inline bool IsStyleCode(uint8_t c) { return InSet(Block().StyleCodes, c); }
inline bool IsDigit(uint8_t c) { return InSet(Block().Digits, c); }

// The stored DocLength: two bytes, little-endian. The one reader and writer of the field, for
// the block of this program and for a block inside a program file alike.
inline constexpr uint16_t LoadDocLength(const uint8_t* field) {
  return static_cast<uint16_t>(field[0] | field[1] << 8);
}
inline constexpr void StoreDocLength(uint8_t* field, uint16_t length) {
  field[0] = static_cast<uint8_t>(length & 0xFF);
  field[1] = static_cast<uint8_t>(length >> 8);
}

// DocLength as stored, cut to 2..20001 so that TextEnd always lies within DocText.
uint16_t DocLength();
