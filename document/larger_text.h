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
// A program file (ELF or Windows) carries the text's line index too, in a section between the
// program and the text, so that a reader reads only the lines it shows; a web page's element
// has none, and its page builds the index. The section, for a body of N lines, from `begin`
// (where the program ends):
//
//   0 to 3 zero bytes, up to a file offset that is a multiple of 4
//   the entries: N + 3 numbers, 32-bit little-endian: kLargerSentinel, then the line index's
//     entries 1 to N + 1 (the starts of the body's lines and the position after the text),
//     then kLargerSentinel
//   the code bits: kIndexCodeBytes(N) bytes, bit k (bit k mod 8 of byte k div 8) set when body
//     line k holds a style code or a link marker
//   the footer, 16 bytes, ending where the text begins:
//     0  4  N, 32-bit little-endian, 0 to kLargerMaxLines
//     4  4  begin, the file offset of the section's first byte
//     8  8  kIndexMark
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
inline constexpr uint8_t kIndexMark[8] = {'T', 'A', 'V', 'R', 'L', 'I', 'N', 'E'};
inline constexpr uint32_t kIndexFooterSize = 16;
inline constexpr uint32_t kLargerSentinelValue = 0xFFFFFFF0;  // past any larger text: the index's first and last entry

// The bytes of a carried index's code bits for a body of `lines` lines: bits 0 to lines + 2.
inline constexpr uint32_t IndexCodeBytes(uint32_t lines) { return (lines + 2) / 8 + 1; }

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

// Where the entries of a carried index begin, for a section that begins at `begin`.
inline constexpr uint64_t IndexEntriesAt(uint64_t begin) { return (begin + 3) / 4 * 4; }

// The bytes of a carried index's section that begins at `begin`, for `lines` body lines.
inline constexpr uint64_t IndexSectionSize(uint64_t begin, uint32_t lines) {
  return IndexEntriesAt(begin) - begin + (uint64_t{lines} + 3) * 4 + IndexCodeBytes(lines) + kIndexFooterSize;
}

// Whether `footer` (16 bytes, just before the text at `textOffset`) ends a carried index whose
// section ends there: the mark, a line count within the limit, and a section that begins at
// its stated place and fills the bytes up to the text exactly. Sets `lines` and `begin`.
inline constexpr bool IsIndexFooter(const uint8_t* footer, uint64_t textOffset, uint32_t& lines, uint32_t& begin) {
  for (int i = 0; i < 8; ++i)
    if (footer[8 + i] != kIndexMark[i]) return false;
  uint32_t count = ReadLittle32(footer), from = ReadLittle32(footer + 4);
  if (count > kLargerMaxLines || from > textOffset || IndexSectionSize(from, count) != textOffset - from) return false;
  lines = count, begin = from;
  return true;
}
