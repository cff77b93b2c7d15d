// The author's notation, turned into the reader's body text.
//
//   {b} {/b}   bold on, off          {u} {/u}   underline on, off
//   {i} {/i}   italic on, off        {{         a literal "{" ("}" alone is literal)
//   {@57}      a link to line 57     {@name}    a link to the line that holds {#name}
//   {#name}    an anchor: names its line, shows nothing
//   {xHH}      the byte HH (two hex digits), for bytes that have no glyph to type
//
// Anchor names start with a letter and go on with letters, digits, "-", "_" and ".". Each
// source line becomes one body line, so line numbers are those an editor shows, unless
// lines are folded: then {@57} goes to where line 57 starts and {@name} to the part of the
// folded line that holds {#name}. The body ends with a CR whether or not the source ends
// with a line end. A literal text has no notation: every character is itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/source_text.h"

namespace tavrin {

// Where a link's bytes stand in the body: the marker at `marker`, its digits up to `end`.
struct LinkSpan {
  size_t marker;
  size_t end;     // one past the last digit
  SourcePos pos;  // the "{" of the notation
  bool raw;       // written as {x0F}: the author's own bytes, not checked as a link
};

struct Body {
  std::vector<uint8_t> bytes;     // every line ended by CR
  std::vector<SourcePos> origin;  // the source place of each byte; a CR's is just after its line
  std::vector<LinkSpan> links;
  int lineCount = 0;
};

// The line that the digits of a link name, as the reader reads them: at most 28 digits
// (the reader keeps no more), leading zeros allowed. 0 when they name no line of a text
// (none, all zeros, too many, a number of more than six digits).
int LinkLineNumber(std::string_view digits);

struct NotationOptions {
  bool literal = false;  // no notation: braces are braces
  int wrapWidth = 0;     // fold lines wider than this many columns; 0 folds none
};

// Parses the notation, folds the lines when asked (moving the places of the messages
// already given to the folded text), and resolves the links to line numbers. Errors: an unknown or
// unclosed notation, an anchor defined twice, a link to a line or anchor that does not exist,
// a digit directly after a link (the reader would read it as part of the line number), a
// {x0D} (a CR is a line end). Warnings: a style run still open at the end of its line, an
// off code whose run is not open, an off code that on the screen also ends another run.
Body ParseNotation(const std::vector<SourceLine>& lines, Diagnostics& diagnostics, const NotationOptions& options = {});

// Opens the author's text for one reading of its lines, the messages of the reading going to
// `diagnostics`: each call of the function returned gives the next line, false at the end.
using OpenText = std::function<std::function<bool(SourceLine&)>(Diagnostics& diagnostics)>;

// The same, reading the text twice instead of holding it: the body and the places of the
// messages are those of the text's lines held whole.
Body ParseNotation(const OpenText& open, Diagnostics& diagnostics, const NotationOptions& options = {});

}  // namespace tavrin
