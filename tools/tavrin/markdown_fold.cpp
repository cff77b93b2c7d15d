// Folding of inline text into the lines of a paragraph, a list item or a table cell: at the
// last blank that fits, a word longer than the width cut there. A link's start stays with
// the word after it.
#include "tools/tavrin/markdown_text.h"

namespace tavrin::markdown {

InlineText CollapseBlanks(InlineText text) {
  InlineText out;
  out.reserve(text.size());
  for (InlineChar& ch : text) {
    if (ch.c == '\t') ch.c = ' ';
    bool blank = ch.c == ' ', lineEnd = ch.c == kHardBreak;
    if ((blank || lineEnd) && out.empty()) continue;
    if (blank && (out.back().c == ' ' || out.back().c == kHardBreak)) continue;
    if (ch.c == kHardBreak && !out.empty() && out.back().c == ' ') out.pop_back();
    out.push_back(ch);
  }
  while (!out.empty() && (out.back().c == ' ' || out.back().c == kHardBreak)) out.pop_back();
  return out;
}

int InlineColumns(const InlineText& text, size_t begin, size_t end) {
  int columns = 0;
  for (size_t i = begin; i < end; ++i) columns += PageColumns(text[i].c);
  return columns;
}

std::vector<LineRange> FoldInline(const InlineText& text, int width) {
  std::vector<LineRange> lines;
  size_t n = text.size(), i = 0;
  while (i < n) {
    while (i < n && text[i].c == ' ') ++i;
    if (i == n) break;
    size_t j = i, lastBlank = n;
    int used = 0;
    for (; j < n && text[j].c != kHardBreak; ++j) {
      int columns = PageColumns(text[j].c);
      if (used + columns > width) break;
      if (text[j].c == ' ') lastBlank = j;
      used += columns;
    }
    if (j == n || text[j].c == kHardBreak) {
      lines.push_back({i, j});
      i = j + (j < n ? 1 : 0);
      continue;
    }
    if (lastBlank != n && lastBlank > i) {
      lines.push_back({i, lastBlank});
      i = lastBlank + 1;
      continue;
    }
    if (j == i) ++j;  // one character wider than the row: it stands alone, and the width check says so
    // A link's start stays with the word it begins.
    while (j > i + 1 && text[j - 1].c == kLinkStart) --j;
    lines.push_back({i, j});
    i = j;
  }
  return lines;
}

}  // namespace tavrin::markdown
