// What kind of file an author handed in: text at all, and for a file that is not UTF-8,
// whether it reads as Latin-1, so that the right conversion can be suggested.
#pragma once
#include <string_view>

#include "tools/tavrin/source_text.h"

namespace tavrin {

// False for a file that is no text: in UTF-8, one that holds a NUL byte or whose bytes are
// mostly not UTF-8 (unless they read as code page 437 text with frames); in code page 437,
// where every byte is a glyph, one that holds NUL bytes and the reader's codes together (a
// text of that code page has neither).
bool IsTextFile(std::string_view bytes, Encoding encoding);

// True when the file reads as UTF-16 (it starts with that encoding's byte order mark).
bool LooksLikeUtf16(std::string_view bytes);

// True when the file holds at least as many characters of several UTF-8 bytes as bytes
// that are not UTF-8: a UTF-8 text with a few stray bytes, which no conversion of the whole
// file mends.
bool MostlyUtf8(std::string_view bytes);

// True when every byte is printable ASCII, a tab, a line end or a Latin-1 character from
// U+00A0 on, and no run of box-drawing bytes shows a code page 437 file.
bool LooksLikeLatin1(std::string_view bytes);

// True when the file could be Windows-1252: Latin-1 but for bytes 80h to 9Fh that code page
// gives a character (its quotes, dashes, ellipsis), with at least one byte from A0h on. Code
// page 437 letters share those bytes, so a caller names both conversions.
bool LooksLikeCp1252(std::string_view bytes);

}  // namespace tavrin
