// How an author's text is read: folded to the row, taken literally, typographic characters
// substituted or refused, and the reader it is made for. Given on the command line of make
// and check.
#pragma once

namespace tavrin {

struct TextOptions {
  bool wrap = false;       // --wrap: fold lines wider than the row at blanks
  bool literal = false;    // --literal: no notation, every brace is a brace
  bool strict = false;     // --strict: refuse the characters that would be substituted
  bool dos = false;        // --target dos: the reader holds only what fits its block
  bool markdown = false;   // --from markdown, or a file named .md or .markdown
  bool menu = true;        // Markdown: the top-level sections as a menu (--no-menu: none)
  bool converted = false;  // the notation was written from Markdown: its links make no menu of the author's
};

}  // namespace tavrin
