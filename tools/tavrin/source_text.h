// The author's file as lines of code page 437 bytes. Line ends may be LF, CRLF or CR; the
// text is UTF-8 (each character mapped to its code page 437 byte) or raw code page 437.
// Every byte keeps the column it came from, so later checks can name their place.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/tavrin/diagnostics.h"

namespace tavrin {

enum class Encoding { Utf8, Cp437 };

struct SourceChar {
  uint8_t byte;  // the code page 437 byte
  int column;    // 1-based, in characters of the source line
};
using SourceLine = std::vector<SourceChar>;

// Splits and maps the text. A final line end ends the last line rather than starting an
// empty one; an empty text has no lines. A UTF-8 byte order mark at the start is dropped.
// Refused, each with its place: bytes that are not UTF-8, characters with no code page 437
// glyph, control characters other than the tab, and glyphs whose byte the reader takes as
// a code (style codes, link marker, tab, line end), which only the notation may write.
std::vector<SourceLine> ReadSource(std::string_view text, Encoding encoding, Diagnostics& diagnostics);

// Maps a line of text that has no notation, such as a title given on the command line.
// Every glyph is allowed, since a title is drawn as glyphs; control characters other than
// the tab, line ends and unmappable characters are refused. Returns false on refusal and
// appends the reason to `why`.
bool MapPlainText(std::string_view text, Encoding encoding, std::vector<uint8_t>& out, std::string& why);

}  // namespace tavrin
