// A print run as a text job for the print spooler: what a page should show, without the
// printer's codes, which a spooler's text filter would print as letters (the "B" of the
// page-length command ESC C 66). The run's escape sequences are left out (ESC C n and ESC - n
// with their argument, ESC E, ESC F, ESC 4 and ESC 5; an ESC of the document alone); line
// ends, form feeds and tabs stay; every other byte is its code page 437 glyph in UTF-8, as
// the screen shows it (byte 0 a blank).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace posix {

// Where the conversion stands between two writes: a sequence may be split by a buffer's end.
enum class SpoolerTextState : uint8_t { Text, AfterEscape, Argument };

// The UTF-8 text of the bytes; state carries over to the next call.
std::string SpoolerText(SpoolerTextState& state, const uint8_t* bytes, size_t count);

}  // namespace posix
