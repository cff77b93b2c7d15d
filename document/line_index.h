// The header line and the line index over the body.
//
// After BuildLineIndex, for a text that ends with CR: LineStart[1] = FirstTextPos;
// LineStart[k] for 2 <= k <= LineCount + 1 is the position after the (k-1)-th CR of the body,
// so LineStart[LineCount + 1] = TextEnd + 1; LineStart[LineCount + 2] is the sentinel FFF0h,
// and so are LineStart[0] and, in the block's table, every entry above it (a larger text's
// table is the host's, and its entries above LineCount + 2 are neither written nor read). A
// last line without CR is counted all the same, and the entry after it holds TextEnd + 1, as
// if a CR ended the text.
#pragma once

#include "document/document_text.h"

// Sets FirstTextPos past a header line ('#', 'f' or 'p' first, up to its CR) and, for one,
// PrintAllowed and FileAllowed. A header without CR takes the whole text.
void ReadHeader(DocumentText& doc);
// The position ReadHeader sets FirstTextPos to, over the text up to TextEnd.
TextPos BodyStartOf(const DocumentText& doc);
// Whether the block's style codes all lie below the blank, where the index looks for them, so
// that the lines' code bits can be kept.
bool StyleCodesBelowBlank();

// Points LineStart at the index table (the block's, or for a larger text the host's table that
// OpenText set; without one the block's limit holds) and fills it, LineCount, MenuPick and MenuPickCount from
// FirstTextPos to TextEnd. A body of more than MaxLines lines (6998 in the block, 65000 in the larger form) is cut
// after its last indexed line (TextEnd moves there). A larger text whose index came with it
// (OpenText) keeps it, and only lines 1 to 99 are read, for the menu picks.
void BuildLineIndex(DocumentText& doc);
