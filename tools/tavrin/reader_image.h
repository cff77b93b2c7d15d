// The document block inside a viewer or reader program file: found by its locator mark,
// checked against the block's layout, read and rewritten in a copy of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tavrin/checks.h"

namespace tavrin {

// The offset of the block's first byte in `image`. Refused (nullopt, with the reason in
// `why`) when the mark does not occur exactly once, or when the bytes around it are not a
// block: the character sets at their offsets, a DocLength of 2 to 20001, a menu-pick count
// of at most 9, the whole block inside the file.
std::optional<size_t> FindBlock(const std::vector<uint8_t>& image, std::string& why);

// The fields of a block that carry a document.
struct StoredDocument {
  std::vector<uint8_t> text;  // DocText positions 1 to DocLength - 1, or the larger text
  bool larger = false;        // the text was kept after the program
  bool printAllowed = false;  // as stored; a header line overrides them
  bool fileAllowed = false;
  uint8_t margin = 0;
  uint8_t status = 0, normal = 0, highlight = 0;
};

StoredDocument ReadBlock(const std::vector<uint8_t>& image, size_t blockStart);

// Fills the block at `blockStart`: the text (header line and body) with blanks after it,
// DocLength, the margin, the colours and the flags that match the header; the menu-pick
// count is cleared. `text` must fit in DocText.
void WriteBlock(std::vector<uint8_t>& image, size_t blockStart, const std::vector<uint8_t>& text,
                const BlockOptions& options);

// Whether the file ends with a larger text and its trailer (document/larger_text.h) that
// starts where the program ends or after: for an ELF program, after its segments and section
// headers; in a page's block element, just after the block. A .COM never holds one. A trailer
// that points back into the program is no trailer: the file is all program.
bool HasLargerText(const std::vector<uint8_t>& image);
// Where the text of a trailer that ends the file but points back into the program would start
// (HasLargerText false), or nullopt when the file ends with no such trailer.
std::optional<size_t> StrayTrailer(const std::vector<uint8_t>& image);
// The bytes of the program itself: the whole file, or the part before its larger text and
// the line index carried before it.
size_t ProgramSize(const std::vector<uint8_t>& image);
// Where the larger text begins, as its trailer says (HasLargerText true).
size_t LargerTextOffset(const std::vector<uint8_t>& image);
// Where the line index carried before the larger text begins (its section, from the footer
// just before the text, starting where the program ends or after), or nullopt when the file
// carries none there.
std::optional<size_t> CarriedIndexStart(const std::vector<uint8_t>& image);

// The line index that a program file carries before its larger text, as the reader's index
// over it: entries 0 to lines + 2 (the sentinel, the lines' starts, the position after the
// text, the sentinel) and the code bits of its lines.
struct LineIndexOfText {
  std::vector<uint32_t> entries;
  uint32_t lines = 0;
  std::vector<uint8_t> codes;
};
LineIndexOfText CarriedLineIndex(const std::vector<uint8_t>& text);

// The body lines of a block text as the reader's line index counts them: the CRs after the
// header line, and a last line without one.
long BodyLines(const std::vector<uint8_t>& text);
bool IsElfProgram(const std::vector<uint8_t>& image);
// A Windows program: "MZ" and the PE signature where its DOS header says. Its loader reads
// only the image its headers describe, so a larger text rides after it as after an ELF.
bool IsWindowsProgram(const std::vector<uint8_t>& image);

// The larger form: the block at `blockStart` written as for a block text but with DocLength
// 0 and DocText blank, then (for a program, `withIndex`) the text's line index, and the text
// and its trailer appended to `image`, which must hold the program alone.
void WriteLargerForm(std::vector<uint8_t>& image, size_t blockStart, const std::vector<uint8_t>& text,
                     const BlockOptions& options, bool withIndex);

// How often the locator mark occurs in `image`.
int CountMarks(const std::vector<uint8_t>& image);

}  // namespace tavrin
