// The block walk: each block a run of lines behind the margin marks of the blocks it
// stands in (a quote's bar, a list item's hanging indent), blocks apart by a blank line
// (none inside a tight list), headings bold with their anchors, code as it stands.
#include "tools/tavrin/markdown_blocks.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <map>
#include <vector>

#include "codepage/utf8.h"
#include "tools/tavrin/markdown_anchors.h"

namespace tavrin::markdown {
namespace {

constexpr int kCodeIndent = 4;                // code stands this far in from the text around it
constexpr int kTabStop = 8;                   // a tab in code goes to the next multiple of it
constexpr const char* kQuoteBar = "\u2502 ";  // a quote's bar in the margin
constexpr const char* kRule = "\u2500";       // a thematic break's line
constexpr const char* kFoldMark = "\u00BB";   // begins the continuation of a folded code line
constexpr int kMenuEntries = 9;               // the digits 1 to 9
constexpr size_t kMostNesting = 16;           // quotes and list items within each other: 32 columns of marks
constexpr const char* kBullets[] = {"\u2219 ", "- "};

MdPos StartOf(cmark_node* node) { return {cmark_node_get_start_line(node), cmark_node_get_start_column(node)}; }

bool IsType(cmark_node* node, const char* name) { return std::strcmp(cmark_node_get_type_string(node), name) == 0; }

// A code line with its tabs made blanks, to the stops of the code's own first column.
std::string ExpandTabs(std::string_view line) {
  std::string out;
  int column = 0;
  char32_t c;
  for (size_t at = 0; at < line.size();) {
    size_t used = DecodeUtf8(line, at, c);
    if (used == 0) used = 1, c = 0xFFFD;
    if (c == '\t') {
      do out += ' ';
      while (++column % kTabStop != 0);
    } else {
      out.append(line.substr(at, used));
      column += PageColumns(c);
    }
    at += used;
  }
  return out;
}

// The first bytes of `line` that take at most `columns`.
size_t BytesWithin(std::string_view line, int columns) {
  int used = 0;
  char32_t c;
  size_t at = 0;
  while (at < line.size()) {
    size_t n = DecodeUtf8(line, at, c);
    if (n == 0) n = 1, c = 0xFFFD;
    if (used + PageColumns(c) > columns) break;
    used += PageColumns(c);
    at += n;
  }
  return at;
}

class Layout {
 public:
  Layout(std::string_view source, const LayoutOptions& options, Diagnostics& diagnostics)
      : source_(source), options_(options), diagnostics_(diagnostics) {
    levels_.push_back({});
    lineStarts_ = SourceLineStarts(source);
  }

  Conversion Document(cmark_node* document) {
    Conversion result;
    Prescan(document, result);
    cmark_node* first = cmark_node_first_child(document);
    bool menuAfterTitle = title_ != nullptr && title_ == first;
    if (options_.menu && !menuAfterTitle) Menu();
    for (cmark_node* n = first; n != nullptr; n = cmark_node_next(n)) {
      Block(n);
      if (options_.menu && menuAfterTitle && n == title_) Menu();
    }
    for (const std::string& name : pendingAnchors_) page_.AddAnchor(name, std::max(1, page_.NextLine() - 1));
    tally_.Report(diagnostics_);
    result.text = page_.Finish(diagnostics_);
    return result;
  }

 private:
  struct Level {
    std::string first, rest;  // the marks of a block's first line and of the lines after it
    bool pending = false;     // the first line is still to come
    bool started = false;     // a block was written at this level
    bool tight = false;       // no blank line between its blocks
  };

  // Names every heading's anchor in text order, finds the title and the sections of the menu.
  void Prescan(cmark_node* document, Conversion& result) {
    int levelOnes = 0, topLevel = 7;
    for (cmark_node* n = cmark_node_first_child(document); n != nullptr; n = cmark_node_next(n)) {
      if (cmark_node_get_type(n) != CMARK_NODE_HEADING) continue;
      int level = cmark_node_get_heading_level(n);
      levelOnes += level == 1;
      topLevel = std::min(topLevel, level);
      if (level == 1 && title_ == nullptr) title_ = n;
    }
    cmark_iter* it = cmark_iter_new(document);
    for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
      cmark_node* n = cmark_iter_get_node(it);
      if (ev == CMARK_EVENT_ENTER && cmark_node_get_type(n) == CMARK_NODE_HEADING)
        anchors_[n] = names_.Take(PlainText(n));
    }
    cmark_iter_free(it);
    int menuLevel = levelOnes == 1 ? 2 : topLevel;
    for (cmark_node* n = cmark_node_first_child(document); n != nullptr; n = cmark_node_next(n)) {
      if (cmark_node_get_type(n) != CMARK_NODE_HEADING || n == title_) continue;
      if (cmark_node_get_heading_level(n) == menuLevel && sections_.size() < static_cast<size_t>(kMenuEntries))
        sections_.push_back(n);
    }
    if (title_ != nullptr) result.title = PlainText(title_), result.titlePos = StartOf(title_);
  }

  // The marks of the next line, the first lines' own where they are still to come.
  std::string Prefix() {
    std::string prefix;
    for (Level& level : levels_) {
      prefix += level.pending ? level.first : level.rest;
      level.pending = false;
    }
    return prefix;
  }

  int Width() const {
    int used = 0;
    for (const Level& level : levels_) used += PageColumns(level.rest);
    return std::max(1, options_.width - used);
  }

  // The anchors waiting for a line take the one about to start.
  void TakeAnchors() {
    for (const std::string& name : pendingAnchors_) page_.AddAnchor(name, page_.NextLine());
    pendingAnchors_.clear();
  }

  void StartLine(MdPos pos) {
    TakeAnchors();
    page_.StartLine(Prefix(), pos);
    blank_ = false;
  }

  void Blank() {
    if (blank_) return;
    std::string prefix;
    for (const Level& level : levels_) prefix += level.rest;
    while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
    page_.StartLine(prefix, {});
    page_.EndLine();
    blank_ = true;
  }

  // A blank line before a block that follows another at its level, outside tight lists.
  void Separate() {
    Level& level = levels_.back();
    if (level.started && !level.tight && page_.NextLine() > 1) Blank();
    level.started = true;
  }

  // Blocks nested deeper than the row has room for are refused at the first such place, and
  // not walked, so that no file can nest the walk as deep as it is long.
  bool TooDeep(cmark_node* n) {
    if (levels_.size() <= kMostNesting) return false;
    if (!deepNoted_) {
      MdPos pos = StartOf(n);
      diagnostics_.Error({pos.line, pos.column}, "quotes and lists are nested more than " +
                                                     std::to_string(kMostNesting) + " deep here; the row has no room");
    }
    deepNoted_ = true;
    return true;
  }

  void Block(cmark_node* n) {
    if (TooDeep(n)) return;
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_PARAGRAPH: Paragraph(ReadInlines(n, kPlain, page_, tally_), StartOf(n)); break;
      case CMARK_NODE_HEADING: Heading(n); break;
      case CMARK_NODE_CODE_BLOCK: Code(n); break;
      case CMARK_NODE_HTML_BLOCK: HtmlBlock(n); break;
      case CMARK_NODE_BLOCK_QUOTE: Quote(n); break;
      case CMARK_NODE_LIST: List(n); break;
      case CMARK_NODE_THEMATIC_BREAK: Rule(n); break;
      default:
        if (IsType(n, "table")) {
          Separate();
          LineSink sink{page_,
                        [this] {
                          TakeAnchors();
                          blank_ = false;
                          return Prefix();
                        },
                        Width()};
          WriteTable(n, sink, tally_, diagnostics_);
        } else {
          Children(n);
        }
        break;
    }
  }

  void Children(cmark_node* parent) {
    for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) Block(n);
  }

  // A paragraph that shows nothing (tags alone) writes no line; its anchors wait for the next.
  void Paragraph(InlineText text, MdPos pos) {
    text = CollapseBlanks(std::move(text));
    bool shows = false;
    for (const InlineChar& ch : text) shows = shows || ch.c != kAnchorHere;
    if (!shows) {
      for (const InlineChar& ch : text) pendingAnchors_.push_back(page_.HtmlAnchor(ch.link));
      return;
    }
    Separate();
    WriteFolded(text, pos);
  }

  void WriteFolded(const InlineText& text, MdPos pos) {
    for (const LineRange& line : FoldInline(text, Width())) {
      StartLine(line.begin < text.size() ? text[line.begin].pos : pos);
      page_.Styled(text, line.begin, line.end);
      page_.EndLine();
    }
  }

  void Heading(cmark_node* n) {
    InlineText text = CollapseBlanks(ReadInlines(n, kBold, page_, tally_));
    Separate();
    if (page_.NextLine() > 1) Blank();
    page_.AddAnchor(anchors_[n], page_.NextLine());
    if (text.empty()) {
      StartLine(StartOf(n));
      page_.EndLine();
      return;
    }
    WriteFolded(text, StartOf(n));
  }

  // The menu: a digit and a link to each section, "  1 Install", as the first links of the text.
  void Menu() {
    if (sections_.empty()) return;
    Separate();
    for (size_t k = 0; k < sections_.size(); ++k) {
      cmark_node* heading = sections_[k];
      MdPos pos = StartOf(heading);
      InlineText text;
      text.push_back({kLinkStart, kPlain, page_.AddLink(anchors_[heading], pos), pos});
      text.push_back({' ', kPlain, -1, pos});
      std::string label = PlainText(heading);
      char32_t c;
      for (size_t at = 0; at < label.size();) {
        size_t used = DecodeUtf8(label, at, c);
        if (used == 0) used = 1, c = 0xFFFD;
        text.push_back({c == '\t' ? U' ' : c, kPlain, -1, pos});
        at += used;
      }
      text = CollapseBlanks(std::move(text));
      std::string digit = "  " + std::to_string(k + 1);
      levels_.push_back({digit, "    ", true});
      WriteFolded(text, pos);
      levels_.pop_back();
    }
    levels_.back().started = true;
  }

  void Code(cmark_node* n) {
    Separate();
    std::string_view literal = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    int fenceLength = 0, fenceOffset = 0;
    char fenceChar = 0;
    bool fenced = cmark_node_get_fenced(n, &fenceLength, &fenceOffset, &fenceChar) != 0;
    int line = cmark_node_get_start_line(n) + (fenced ? 1 : 0);
    std::string indent(kCodeIndent, ' ');
    int room = Width() - kCodeIndent;
    for (size_t at = 0; at < literal.size(); ++line) {
      size_t end = literal.find('\n', at);
      if (end == std::string_view::npos) end = literal.size();
      CodeLine(literal.substr(at, end - at), line, indent, room);
      at = end + 1;
    }
  }

  // The byte column where a code line's text starts in its source line.
  int CodeColumn(int line, std::string_view text) const {
    if (line < 1 || static_cast<size_t>(line) > lineStarts_.size()) return 1;
    size_t start = lineStarts_[line - 1];
    size_t end = SourceLineEnd(source_, start);
    return end - start >= text.size() ? static_cast<int>(end - start - text.size()) + 1 : 1;
  }

  void CodeLine(std::string_view raw, int line, const std::string& indent, int room) {
    MdPos pos{line, CodeColumn(line, raw)};
    std::string text = ExpandTabs(raw);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    int columns = PageColumns(text);
    if (columns <= room || room < 2) {
      WriteCode(indent, text, pos);
      return;
    }
    if (!options_.foldCode) {
      size_t fits = BytesWithin(text, room);
      diagnostics_.Error({pos.line, pos.column + static_cast<int>(BytesWithin(raw, room))},
                         "the code line is " + std::to_string(columns) + " columns wide; " + std::to_string(room) +
                             " fit in the row beside the code's indentation (--wrap folds it with a mark " + kFoldMark +
                             ")");
      WriteCode(indent, text.substr(0, fits), pos);
      return;
    }
    size_t fits = BytesWithin(text, room);
    WriteCode(indent, text.substr(0, fits), pos);
    for (std::string_view rest = std::string_view(text).substr(fits); !rest.empty();) {
      size_t more = BytesWithin(rest, room - 1);
      WriteCode(indent + kFoldMark, std::string(rest.substr(0, more)), {pos.line, pos.column});
      rest = rest.substr(more);
    }
  }

  void WriteCode(const std::string& indent, const std::string& text, MdPos pos) {
    StartLine(pos);
    if (!text.empty()) {
      page_.Plain(indent, pos);
      page_.Plain(text, pos, true);
    }
    page_.EndLine();
  }

  // An HTML block's text is a paragraph; its anchors name the line where its text starts or,
  // for a block of tags alone (<a name="x"></a>), the next line written.
  void HtmlBlock(cmark_node* n) {
    std::string_view html = cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
    MdPos pos = StartOf(n);
    std::string text = HtmlText(html, pos, tally_);
    InlineText chars;
    char32_t c;
    for (size_t at = 0; at < text.size();) {
      size_t used = DecodeUtf8(text, at, c);
      if (used == 0) used = 1, c = 0xFFFD;
      chars.push_back({c, kPlain, -1, pos});
      at += used;
    }
    chars = CollapseBlanks(std::move(chars));
    std::vector<std::string> names = HtmlAnchors(html);
    if (chars.empty()) {
      pendingAnchors_.insert(pendingAnchors_.end(), names.begin(), names.end());
      return;
    }
    for (std::string& name : names) chars.insert(chars.begin(), {kAnchorHere, kPlain, page_.AddHtmlAnchor(name), pos});
    Paragraph(std::move(chars), pos);
  }

  void Quote(cmark_node* n) {
    Separate();
    levels_.push_back({kQuoteBar, kQuoteBar, true});
    Children(n);
    levels_.pop_back();
  }

  void List(cmark_node* n) {
    Separate();
    bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
    bool tight = cmark_node_get_list_tight(n) != 0;
    int number = cmark_node_get_list_start(n);
    const char* delimiter = cmark_node_get_list_delim(n) == CMARK_PAREN_DELIM ? ")" : ".";
    int items = 0;
    for (cmark_node* item = cmark_node_first_child(n); item != nullptr; item = cmark_node_next(item)) ++items;
    size_t markWidth = ordered ? std::to_string(number + std::max(items - 1, 0)).size() + 2 : 2;
    ++depth_;
    bool firstItem = true;
    for (cmark_node* item = cmark_node_first_child(n); item != nullptr; item = cmark_node_next(item), ++number) {
      if (!firstItem && !tight) Blank();
      firstItem = false;
      std::string mark = ordered ? std::to_string(number) + delimiter : std::string(kBullets[(depth_ - 1) % 2]);
      while (static_cast<size_t>(PageColumns(mark)) < markWidth) mark += ' ';
      if (IsType(item, "tasklist")) mark += cmark_gfm_extensions_get_tasklist_item_checked(item) ? "[x] " : "[ ] ";
      Item(item, mark, tight);
    }
    --depth_;
  }

  void Item(cmark_node* item, const std::string& mark, bool tight) {
    levels_.push_back({mark, std::string(static_cast<size_t>(PageColumns(mark)), ' '), true, false, tight});
    Children(item);
    if (levels_.back().pending) {  // an empty item still shows its mark
      StartLine(StartOf(item));
      page_.EndLine();
    }
    levels_.pop_back();
  }

  void Rule(cmark_node* n) {
    Separate();
    StartLine(StartOf(n));
    std::string rule;
    for (int i = 0; i < Width(); ++i) rule += kRule;
    page_.Plain(rule, StartOf(n));
    page_.EndLine();
  }

  std::string_view source_;
  LayoutOptions options_;
  Diagnostics& diagnostics_;
  std::vector<size_t> lineStarts_;
  std::vector<Level> levels_;
  Page page_;
  HtmlTally tally_;
  AnchorNames names_;
  std::map<cmark_node*, std::string> anchors_;
  cmark_node* title_ = nullptr;
  std::vector<cmark_node*> sections_;
  std::vector<std::string> pendingAnchors_;  // of HTML blocks without text, for the next line
  int depth_ = 0;                            // lists within lists
  bool blank_ = false;                       // the last line written is blank
  bool deepNoted_ = false;                   // the blocks nested too deep have had their error
};

}  // namespace

Conversion LayOut(cmark_node* document, std::string_view source, const LayoutOptions& options,
                  Diagnostics& diagnostics) {
  return Layout(source, options, diagnostics).Document(document);
}

}  // namespace tavrin::markdown
