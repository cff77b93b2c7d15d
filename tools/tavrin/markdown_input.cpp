// The road of a Markdown file: parsed by libcmark-gfm with GitHub's extensions, laid out as
// notation lines with the place of each piece, made as any notation text, and every message
// of the making moved back to the Markdown file's line and column.
#include "tools/tavrin/markdown_input.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <memory>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tools/tavrin/input_kind.h"
#include "tools/tavrin/markdown_blocks.h"
#include "tools/tavrin/substitutions.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

using markdown::MdPos;

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};
using Tree = std::unique_ptr<cmark_node, NodeDeleter>;

Tree Parse(std::string_view source) {
  cmark_gfm_core_extensions_ensure_registered();
  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_SOURCEPOS));
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser.get(), extension);
  cmark_parser_feed(parser.get(), source.data(), source.size());
  return Tree(cmark_parser_finish(parser.get()));
}

// Code page 437 bytes as the UTF-8 that the parser reads, line ends and tabs as they are.
std::string Cp437AsUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    uint8_t byte = static_cast<uint8_t>(b);
    if (byte < 0x80) {
      out += b;
      continue;
    }
    char encoded[4];
    out.append(encoded, EncodeUtf8(Cp437ToUnicode(byte), encoded));
  }
  return out;
}

// Places with byte columns, as the parser gives them, made places in characters.
class ColumnsInCharacters {
 public:
  explicit ColumnsInCharacters(std::string_view source) : source_(source) {}

  SourcePos operator()(MdPos pos) {
    if (pos.line <= 0) return {};
    if (starts_.empty()) Index();
    size_t line = std::min(static_cast<size_t>(pos.line), starts_.size());
    size_t start = starts_[line - 1];
    size_t end = std::min(source_.size(), start + static_cast<size_t>(std::max(pos.column - 1, 0)));
    int column = 1;
    for (size_t at = start; at < std::min(end, markdown::SourceLineEnd(source_, start)); ++at)
      column += (static_cast<uint8_t>(source_[at]) & 0xC0) != 0x80;
    return {static_cast<int>(line), column};
  }

 private:
  void Index() { starts_ = markdown::SourceLineStarts(source_); }

  std::string_view source_;
  std::vector<size_t> starts_;
};

// The first place of bytes that are not UTF-8, refused as a notation text's would be.
bool RefuseNotUtf8(std::string_view source, Diagnostics& diagnostics) {
  char32_t c;
  size_t bad = 0, first = 0;
  for (size_t at = 0; at < source.size();) {
    size_t used = DecodeUtf8(source, at, c);
    if (used == 0) {
      if (bad++ == 0) first = at;
      used = 1;
    }
    at += used;
  }
  if (bad == 0) return false;
  std::vector<size_t> starts = markdown::SourceLineStarts(source);
  size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), first) - starts.begin());
  SourcePos pos = ColumnsInCharacters(source)({static_cast<int>(line), static_cast<int>(first - starts[line - 1]) + 1});
  std::string hint = LooksLikeLatin1(source) ? "; it reads as Latin-1: convert it with iconv -f latin1 -t utf-8"
                                             : "; for a code page 437 file, use --cp437";
  diagnostics.Error(
      pos,
      "this is not UTF-8" + (bad == 1 ? std::string() : " (" + std::to_string(bad) + " bytes, the first here)") + hint);
  return true;
}

// The title bar's text from a heading, its characters mapped as a title given with --title
// is, cut with "..." where the bar ends; the messages at the heading.
std::vector<uint8_t> TitleBytes(const std::string& title, SourcePos pos, const TextOptions& textOptions,
                                Diagnostics& diagnostics) {
  std::vector<uint8_t> out;
  std::vector<std::string> notes;
  std::string why;
  if (!MapTitle(title, Encoding::Utf8, textOptions, out, notes, why)) {
    diagnostics.Error(pos, "the title (the first heading) is refused: " + why + "; give one with --title");
    return {};
  }
  for (const std::string& note : notes) diagnostics.Warn(pos, "the title: " + note);
  int width = 0;
  size_t fits = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    width += TitleColumns(out[i]);
    if (width <= kTitleColumns - 3) fits = i + 1;
  }
  if (width > kTitleColumns) {
    diagnostics.Warn(pos, "the title (the first heading) is " + std::to_string(width) +
                              " columns wide; the title bar shows it cut to " + std::to_string(kTitleColumns));
    out.resize(fits);
    out.insert(out.end(), {'.', '.', '.'});
  }
  return out;
}

}  // namespace

bool IsMarkdownName(std::string_view path) {
  auto endsWith = [&](std::string_view suffix) {
    if (path.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
      if ((path[path.size() - suffix.size() + i] | 0x20) != suffix[i]) return false;
    return true;
  };
  return endsWith(".md") || endsWith(".markdown");
}

namespace {

markdown::Conversion Convert(std::string_view source, int width, const TextOptions& textOptions,
                             Diagnostics& diagnostics) {
  markdown::LayoutOptions layout;
  layout.width = width;
  layout.menu = textOptions.menu;
  layout.foldCode = textOptions.wrap;
  markdown::Conversion conversion;
  {
    Tree tree = Parse(source);
    conversion = markdown::LayOut(tree.get(), source, layout, diagnostics);
  }
#ifdef __GLIBC__
  // The parser's many small nodes go back to the system before the text is made, so that
  // the memory of the two steps does not add up.
  malloc_trim(0);
#endif
  return conversion;
}

}  // namespace

std::string ConvertMarkdown(std::string_view source, int width, const TextOptions& textOptions,
                            Diagnostics& diagnostics, std::string* title) {
  Diagnostics inBytes;
  markdown::Conversion conversion = Convert(source, width, textOptions, inBytes);
  ColumnsInCharacters columns(source);
  diagnostics.Append(std::move(inBytes), [&](SourcePos p) { return columns({p.line, p.column}); });
  if (title != nullptr) *title = conversion.title;
  return std::move(conversion.text.notation);
}

MadeText MakeMarkdownText(std::string_view source, Encoding encoding, const BlockOptions& options,
                          Diagnostics& diagnostics, const TextOptions& textOptions) {
  std::string converted;
  if (encoding == Encoding::Cp437) source = converted = Cp437AsUtf8(source);
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  MadeText made;
  if (RefuseNotUtf8(source, diagnostics)) return made;
  int width = kRowColumns - std::clamp(options.margin, 0, kMaxMargin);
  Diagnostics inBytes;
  markdown::Conversion conversion = Convert(source, width, textOptions, inBytes);
  ColumnsInCharacters columns(source);
  Diagnostics converter;  // the converter's own messages, in characters
  converter.Append(std::move(inBytes), [&](SourcePos p) { return columns({p.line, p.column}); });

  // The first heading is the title unless --title gave one; it takes the place of the file's name.
  BlockOptions withTitle = options;
  if ((options.title.empty() || options.titleFromName) && !conversion.title.empty()) {
    withTitle.title = TitleBytes(conversion.title, columns(conversion.titlePos), textOptions, converter);
    withTitle.titleFromName = false;
  }

  // The converted lines fit the row: they are made as they stand, with no notation but their own.
  TextOptions notation = textOptions;
  notation.markdown = notation.wrap = notation.literal = false;
  notation.converted = true;
  Diagnostics madeMessages;
  made = MakeText(conversion.text.notation, Encoding::Utf8, withTitle, madeMessages, notation);
  const markdown::ConvertedText& text = conversion.text;
  if (made.usage.widestLine > 0)
    made.usage.widestLine = columns(text.PlaceOf({made.usage.widestLine, 1}, false, false)).line;
  diagnostics.Append(std::move(converter));
  diagnostics.Append(std::move(madeMessages), [&](SourcePos p) {
    return columns(text.PlaceOf(p, textOptions.strict, textOptions.replaceMissing));
  });
  if (diagnostics.HasErrors()) made.text.clear();
  return made;
}

}  // namespace tavrin
