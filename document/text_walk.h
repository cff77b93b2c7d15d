// The one reader of the document's codes: a walk over DocText from a position to a last
// position that yields its pieces (characters, tabs, style codes, line ends and links with
// their target digits) and never reads past the text's last character, whatever the caller
// asks. Rendering, search, highlighting, links, the plain output and the print run all read
// the text through it, and so does the generator, over a record of its own. Which bytes are
// style codes and digits is the record's StyleCodes and Digits sets.
#pragma once
#include <cstdint>

#include "document/columns.h"
#include "document/document_text.h"

struct TextItem {
  TextPiece piece = TextPiece::End;
  uint8_t code = 0;  // the byte at pos (the marker for a link; 0 at the end)
  TextPos pos = 0;   // its position
  // A link: pos is its marker, its target is the digits directly after it, up to `next`.
  TextPos next = 0;  // the position after the item: for a link, after its target digits
  // A link's stretch, which the search, the plain output and the print run pass over as one:
  // the style codes right after the marker (up to stylesEnd), then digits (up to stretchEnd).
  // For a link with target digits the stretch is the link itself.
  TextPos stylesEnd = 0;
  TextPos stretchEnd = 0;
};

struct TextWalk {
  const DocumentText* doc = nullptr;
  TextPos pos = 1;   // the next position to read
  TextPos last = 0;  // the last position that may be read: at most TextEnd and TextSize
};

// A walk from `from` up to `last`, cut to the text's last character.
TextWalk WalkText(const DocumentText& doc, TextPos from, TextPos last);
// A walk from `from` to the text's last character.
TextWalk WalkText(const DocumentText& doc, TextPos from);

// The item at the walk's position (End past its last position); the walk does not move.
TextItem PeekItem(const TextWalk& walk);
// The item at the walk's position; the walk moves past it.
TextItem NextItem(TextWalk& walk);
// The byte at the walk's position taken as a character, whatever it is; the walk moves one on.
// 0 at the end, where the walk stays.
uint8_t NextByte(TextWalk& walk);
inline bool AtEnd(const TextWalk& walk) { return walk.pos > walk.last; }

// Moves the walk to the next line end (or its end); the line end itself is not read.
void SkipToLineEnd(TextWalk& walk);

// The body's lines from FirstTextPos to the text's last character, as the line index counts
// them before its limit of MaxLines: one for each CR, and one for a last line without one.
inline TextPos CountLines(const DocumentText& doc) {
  TextPos lines = 0;
  for (TextWalk walk = WalkText(doc, doc.FirstTextPos); !AtEnd(walk); ++walk.pos) {
    SkipToLineEnd(walk);
    ++lines;
  }
  return lines;
}
