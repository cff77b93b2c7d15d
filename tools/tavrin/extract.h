// A block's document written back in the author's notation, so that `tavrin make` on the
// result, with the options it reports, writes the same block text again.
#pragma once
#include <string>

#include "tools/tavrin/checks.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/source_text.h"

namespace tavrin {

struct Extracted {
  BlockOptions options;   // title, flag, margin and colours of the block
  bool hasHeader = true;  // false: the block's text had no header line (flags as stored)
  std::string notation;   // the body, with LF line ends
};

// Writes the body in the notation: style codes as {u} {/u} {b} {/b} {i} {/i}, each link that
// works as {@LINE}, "{" as "{{", a line end as LF, a tab as a tab, and every other byte as its
// glyph in UTF-8 (or as itself for Cp437), with {xHH} for the bytes that no glyph can give back
// (0, a link marker that starts no working link, LF in Cp437 output, and FF in UTF-8, whose
// glyph is the no-break space that make writes as a blank).
Extracted ExtractDocument(const StoredDocument& stored, Encoding encoding);

// The options of `tavrin make` that give the same block, as one shell-quoted line.
std::string MakeOptions(const Extracted& extracted);

}  // namespace tavrin
