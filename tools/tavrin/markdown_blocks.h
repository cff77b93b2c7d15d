// A parsed Markdown document laid out as the reader's page: each block as its lines, the
// title, the menu of the top-level sections and the anchors of the headings.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/markdown_inlines.h"
#include "tools/tavrin/markdown_text.h"

struct cmark_node;

namespace tavrin::markdown {

struct LayoutOptions {
  int width = 80;         // columns of a body row less the margin
  bool menu = true;       // the first nine top-level sections as a menu on the first page
  bool foldCode = false;  // a code line wider than the row folded with a mark, not refused
};

struct Conversion {
  ConvertedText text;
  std::string title;  // the first level-1 heading's text (UTF-8), "" for none
  MdPos titlePos;
};

// Lays out the document; `source` is the Markdown text it was parsed from (for the places
// of code lines). Messages (wide code lines, links to missing anchors, HTML dropped) go to
// `diagnostics` at places whose columns are bytes of the source line.
Conversion LayOut(cmark_node* document, std::string_view source, const LayoutOptions& options,
                  Diagnostics& diagnostics);

// The lines of the converted page come in through this, each with its prefix; for tables.
struct LineSink {
  Page& page;
  std::function<std::string()> prefix;  // the margin marks of the next line
  int width;                            // columns after the prefix
};

// A table in columns drawn with box-drawing characters, cells folded within their column's
// width when the table is wider than the row; refused with an error when not even one
// column per cell fits.
void WriteTable(cmark_node* table, LineSink& sink, HtmlTally& tally, Diagnostics& diagnostics);

}  // namespace tavrin::markdown
