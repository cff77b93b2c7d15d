// The header line that the options give, and the limits of the block that every document is
// checked against before anything is written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/notation.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {

// What the options put into the block besides the body.
struct BlockOptions {
  std::vector<uint8_t> title;  // code page 437, shown in row 1
  uint8_t flag = '#';          // '#' no printing, 'p' printer, 'f' printer or file
  int margin = 0;              // blank columns in front of every body row
  uint8_t status = 0x8A;       // title bar and command line on a colour screen
  uint8_t normal = 0x1B;       // body text
  uint8_t highlight = 0x1E;    // style runs

  // The title is the input file's name, which a Markdown file's first heading replaces.
  bool titleFromName = false;
};

// The flag, the title and a CR. Since the generator always writes one, a body that begins
// with "#", "f" or "p" is never read as a header.
std::vector<uint8_t> HeaderLine(const BlockOptions& options);

// The columns that bytes [begin, end) of one line take on a body row: a tab eight, a style
// code none, a link marker and the digits right after it none, any other byte one.
int LineWidth(const std::vector<uint8_t>& text, size_t begin, size_t end);

// The index of the first byte below the blank (a line end, a tab, a style code, a link
// marker) at or after `from`, or the text's size.
size_t NextControl(const std::vector<uint8_t>& text, size_t from);

// Space used, as `tavrin check` reports it.
struct Usage {
  int characters = 0;  // header line and final CR included
  int lines = 0;
  bool larger = false;  // more than the block holds: the text takes the larger form
  int widest = 0;       // columns of the widest body line
  int widestLine = 0;   // its number, 0 for an empty body
};

// Checks the limits: length and line count (those of the block for a DOS reader, refused
// with one message that says the POSIX and web readers take the text; those of the larger
// form otherwise), line widths against the margin, the title width, the margin's range and
// the locator mark (which must not occur in the text, since the
// reader's block has to be found by it exactly once). Errors name the first place past a
// limit; unless the lines were `folded`, a line too wide says that --wrap folds it. Warns
// when more links stand in the first 99 lines than Alt-1 to Alt-9 can reach, when the digit
// before one of the first nine in a menu (next to another of them, or the only one) is not
// the n of the Alt-n that follows it, when the digit before a link is 0 (no key follows
// it), and when a colour draws text in the colour of its own background. The two warnings of
// menus are left out without `menuWarnings` (a text whose menu the generator wrote).
Usage CheckLimits(const Body& body, const BlockOptions& options, Diagnostics& diagnostics, bool folded = false,
                  bool dos = false, bool menuWarnings = true);

// Whether a text of that many characters and body lines fits the block.
inline bool FitsBlock(long characters, long lines) { return characters <= kDocTextSize && lines <= kMaxLines; }

}  // namespace tavrin
