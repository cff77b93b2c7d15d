// How an author's text is read: folded to the row, taken literally, typographic characters
// substituted, replaced or refused, and the reader it is made for. Given on the command line of make
// and check.
#pragma once

namespace tavrin {

struct TextOptions {
  bool wrap = false;            // --wrap: fold lines wider than the row at blanks
  bool literal = false;         // --literal: no notation, every brace is a brace
  bool strict = false;          // --strict: refuse the characters that would be substituted
  bool replaceMissing = false;  // --replace-missing: write a lacking character's look-alike or ?
  bool dos = false;             // --target dos: the reader holds only what fits its block

  // Markdown in: --from markdown or a file named .md or .markdown, --no-menu, and the mark of
  // the notation that the converter wrote (its links make no menu of the author's).
  bool markdown = false;
  bool menu = true;
  bool converted = false;
};

}  // namespace tavrin
