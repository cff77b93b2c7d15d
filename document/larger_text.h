// The larger form of a document: a text that does not fit the block (more than 20000
// characters or more than 6998 lines) is kept after the program in the reader's file, and
// the block says so. The generator writes it, the POSIX hosts read it at start-up, and
// `tavrin extract` finds it the same way. The layout, for a text of L characters:
//
//   the program, with its block: DocLength 0 (no block text has it), DocText all blanks
//   the text: L bytes, header line and body, as DocText would hold them
//   the trailer, the file's last 16 bytes:
//     0  4  L, 32-bit little-endian, 1 to kLargerTextSize
//     4  4  the offset of the text's first byte in the file (file size - 16 - L)
//     8  8  kTrailerMark
//
// A DOS reader keeps the block's limits and never looks for the larger form.
#pragma once
#include <cstdint>

inline constexpr uint32_t kLargerTextSize = 1048576;  // characters, header line and line ends included
inline constexpr uint16_t kLargerMaxLines = 65000;    // body lines; the page's last row stays below 65536
inline constexpr uint16_t kLargerFormDocLength = 0;   // the block's DocLength for a text after the program
inline constexpr uint32_t kTrailerSize = 16;
inline constexpr uint32_t kLargerIndexEntries = kLargerMaxLines + 3;  // the line index's entries 0 to 65002
inline constexpr uint8_t kTrailerMark[8] = {'T', 'A', 'V', 'R', 'T', 'E', 'X', 'T'};

// Reads a 32-bit little-endian number.
inline constexpr uint32_t ReadLittle32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Whether `trailer` (16 bytes) ends a file of `fileSize` bytes with a larger text: the mark,
// a length within the limit, and an offset that puts the text just before the trailer.
inline constexpr bool IsTextTrailer(const uint8_t* trailer, uint64_t fileSize) {
  for (int i = 0; i < 8; ++i)
    if (trailer[8 + i] != kTrailerMark[i]) return false;
  uint32_t length = ReadLittle32(trailer), offset = ReadLittle32(trailer + 4);
  return length >= 1 && length <= kLargerTextSize && uint64_t{offset} + length + kTrailerSize == fileSize;
}
