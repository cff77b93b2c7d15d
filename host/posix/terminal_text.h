// What a file written to a terminal shows: the export's bytes as the screen draws them, never
// a control byte. Each byte is its code page 437 glyph (its Unicode character on a UTF-8
// terminal, a plain ASCII stand-in elsewhere, byte 0 a blank); only the export's line end,
// CR LF, stays a line end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace posix {

struct TerminalText {
  bool utf8 = false;       // the terminal takes UTF-8 (the locale's character set)
  bool pendingCr = false;  // the last write ended with a CR that a LF may complete
};

// The text that shows `bytes` on the terminal. A CR at the end is held for the next write.
std::string ShownOnTerminal(TerminalText& text, const uint8_t* bytes, size_t count);
// What a held CR shows when no LF follows it: its glyph.
std::string EndOfTerminalText(TerminalText& text);

}  // namespace posix
