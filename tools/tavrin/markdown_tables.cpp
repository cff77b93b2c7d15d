// Tables in code page 437's box-drawing characters:
//
//   ┌─────┬────────┐
//   │ Key │ Does   │     the header row bold, under it a double rule
//   ╞═════╪════════╡
//   │ F   │ finds  │     a cell's text folded within its column
//   └─────┴────────┘
//
// Columns keep their natural widths while the table fits the row; otherwise the widest are
// narrowed first, each to no less than the others' share.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>

#include "tools/tavrin/markdown_blocks.h"

namespace tavrin::markdown {
namespace {

struct Cell {
  InlineText text;
  std::vector<LineRange> lines;
};

struct Row {
  std::vector<Cell> cells;
  MdPos pos;
};

MdPos StartOf(cmark_node* node) { return {cmark_node_get_start_line(node), cmark_node_get_start_column(node)}; }

// The widths that fit `room` columns of text: the largest cap that the widest columns can be
// narrowed to, the columns left over given to the widest first.
std::vector<int> FitWidths(std::vector<int> natural, int room) {
  int sum = 0;
  for (int w : natural) sum += w;
  if (sum <= room) return natural;
  auto capped = [&](int cap) {
    int total = 0;
    for (int w : natural) total += std::min(w, cap);
    return total;
  };
  int low = 1, high = *std::max_element(natural.begin(), natural.end());
  while (low < high) {
    int mid = (low + high + 1) / 2;
    if (capped(mid) <= room)
      low = mid;
    else
      high = mid - 1;
  }
  int left = room - capped(low);
  for (int& w : natural) {
    int take = std::min(w, low);
    if (w > low && left > 0) ++take, --left;
    w = take;
  }
  return natural;
}

std::string Repeat(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A rule across the table: its left end, its line, the junction between columns, its right end.
void WriteRule(LineSink& sink, const std::vector<int>& widths, const char* left, const char* line, const char* join,
               const char* right, MdPos pos) {
  std::string rule = left;
  for (size_t k = 0; k < widths.size(); ++k) {
    if (k > 0) rule += join;
    rule += Repeat(line, widths[k] + 2);
  }
  rule += right;
  sink.page.StartLine(sink.prefix(), pos);
  sink.page.Plain(rule, pos);
  sink.page.EndLine();
}

void WriteRow(LineSink& sink, Row& row, const std::vector<int>& widths, const uint8_t* align) {
  size_t height = 1;
  for (size_t k = 0; k < row.cells.size(); ++k) {
    row.cells[k].lines = FoldInline(row.cells[k].text, widths[k]);
    height = std::max(height, row.cells[k].lines.size());
  }
  for (size_t line = 0; line < height; ++line) {
    sink.page.StartLine(sink.prefix(), row.pos);
    sink.page.Plain("\u2502", row.pos);
    for (size_t k = 0; k < widths.size(); ++k) {
      const Cell& cell = row.cells[k];
      int used = 0;
      LineRange range{0, 0};
      if (line < cell.lines.size()) range = cell.lines[line], used = InlineColumns(cell.text, range.begin, range.end);
      int space = widths[k] - used;
      char how = align != nullptr ? static_cast<char>(align[k]) : 'l';
      int before = how == 'r' ? space : how == 'c' ? space / 2 : 0;
      sink.page.Plain(std::string(static_cast<size_t>(before) + 1, ' '), row.pos);
      sink.page.Styled(cell.text, range.begin, range.end);
      sink.page.Plain(std::string(static_cast<size_t>(space - before) + 1, ' ') + "\u2502", row.pos);
    }
    sink.page.EndLine();
  }
}

}  // namespace

void WriteTable(cmark_node* table, LineSink& sink, HtmlTally& tally, Diagnostics& diagnostics) {
  std::vector<Row> rows;
  size_t columns = cmark_gfm_extensions_get_table_columns(table);
  for (cmark_node* r = cmark_node_first_child(table); r != nullptr; r = cmark_node_next(r)) {
    Row row;
    row.pos = StartOf(r);
    bool header = std::strcmp(cmark_node_get_type_string(r), "table_header") == 0;
    for (cmark_node* c = cmark_node_first_child(r); c != nullptr; c = cmark_node_next(c))
      row.cells.push_back({CollapseBlanks(ReadInlines(c, header ? kBold : kPlain, sink.page, tally)), {}});
    columns = std::max(columns, row.cells.size());
    rows.push_back(std::move(row));
  }
  if (rows.empty() || columns == 0) return;
  std::vector<int> natural(columns, 1);
  for (Row& row : rows) {
    row.cells.resize(columns);
    for (size_t k = 0; k < columns; ++k)
      natural[k] = std::max(natural[k], InlineColumns(row.cells[k].text, 0, row.cells[k].text.size()));
  }
  int frame = 3 * static_cast<int>(columns) + 1;  // "│ " before each cell, " " after, and the last "│"
  int room = sink.width - frame;
  MdPos pos = StartOf(table);
  if (room < static_cast<int>(columns)) {
    diagnostics.Error({pos.line, pos.column}, "the table has " + std::to_string(columns) + " columns; " +
                                                  std::to_string(std::max(0, (sink.width - 1) / 4)) +
                                                  " fit in the row, one character each");
    return;
  }
  std::vector<int> widths = FitWidths(natural, room);
  const uint8_t* align = cmark_gfm_extensions_get_table_alignments(table);
  WriteRule(sink, widths, "\u250C", "\u2500", "\u252C", "\u2510", pos);
  for (size_t r = 0; r < rows.size(); ++r) {
    WriteRow(sink, rows[r], widths, align);
    if (r == 0 && rows.size() > 1) WriteRule(sink, widths, "\u255E", "\u2550", "\u256A", "\u2561", rows[r].pos);
  }
  WriteRule(sink, widths, "\u2514", "\u2500", "\u2534", "\u2518", rows.back().pos);
}

}  // namespace tavrin::markdown
