// A walk over the inline nodes of one block, each character taking the place the parser
// gives its node (and its offset in the node's text).
#include "tools/tavrin/markdown_inlines.h"

#include <cmark-gfm.h>

#include <cstring>

#include "codepage/utf8.h"

namespace tavrin::markdown {

// Counts one more occurrence of a kind as HtmlKind spells it. Only the first call for a kind
// stores its place, so the calls have to come in text order for that place to be the first in the
// source.
void HtmlTally::Note(const std::string& kind, MdPos pos) {
  if (kind.rfind("</", 0) == 0) return;  // an element is counted once, by its start tag
  Seen& seen = kinds_[kind];
  if (seen.count++ == 0) seen.first = pos;
}

// Gives one warning for each kind however often it occurred, so three line breaks read "HTML tag
// <br> dropped (3 times, the first here); a line break stands in its place".
void HtmlTally::Report(Diagnostics& diagnostics) const {
  for (const auto& [kind, seen] : kinds_) {
    std::string what = kind == "comment" ? "HTML comment" : "HTML tag " + kind;
    std::string times = seen.count == 1 ? "" : " (" + std::to_string(seen.count) + " times, the first here)";
    std::string kept = kind == "comment" ? ""
                       : kind == "<br>"  ? "; a line break stands in its place"
                                         : "; the text between tags is kept";
    diagnostics.Warn({seen.first.line, seen.first.column}, what + " dropped" + times + kept);
  }
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character reference: &amp; &lt; &gt; &quot; &apos; &nbsp; &#NN; &#xHH;. Returns the bytes
// it used, 0 for none.
size_t DecodeReference(std::string_view text, size_t at, char32_t& c) {
  static const std::pair<const char*, char32_t> kNamed[] = {
      {"&amp;", '&'},   {"&lt;", '<'},    {"&gt;", '>'},       {"&quot;", '"'},     {"&apos;", '\''},
      {"&nbsp;", 0xA0}, {"&copy;", 0xA9}, {"&mdash;", 0x2014}, {"&ndash;", 0x2013}, {"&hellip;", 0x2026}};
  // Each name includes its semicolon, so "&amp" without one does not match here and ends as no
  // reference.
  for (const auto& [name, value] : kNamed)
    if (text.substr(at, std::strlen(name)) == name) {
      c = value;
      return std::strlen(name);
    }
  if (text.substr(at, 2) != "&#") return 0;
  size_t i = at + 2;
  bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  char32_t value = 0;
  size_t digits = 0;
  // Seven digits at most keep the value within 32 bits (FFFFFFFh for hex). With an eighth digit
  // the loop stops on that digit instead of the semicolon, and the reference is refused below.
  for (; i < text.size() && digits < 7; ++i, ++digits) {
    char d = text[i];
    // Setting bit 32 folds A to F onto a to f. For "&#x41;" the value goes 4, then 4 * 16 + 1 =
    // 65, and the function returns 6 bytes.
    int v = d >= '0' && d <= '9' ? d - '0' : hex && (d | 32) >= 'a' && (d | 32) <= 'f' ? (d | 32) - 'a' + 10 : -1;
    if (v < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
  }
  if (digits == 0 || i >= text.size() || text[i] != ';' || value == 0 || value > 0x10FFFF) return 0;
  c = value;
  return i + 1 - at;
}

}  // namespace

// Reduces a tag to a key without attributes: "<A href=...>" gives "<a>" and "</P>" gives "</p>".
// The result is empty where no letter or digit follows the "<" or "</", as in a declaration or a
// processing instruction; callers take that as not a tag. The closing ">" need not be in the text
// passed in.
std::string HtmlKind(std::string_view tag) {
  if (tag.substr(0, 4) == "<!--") return "comment";
  size_t i = 1;
  bool closing = i < tag.size() && tag[i] == '/';
  if (closing) ++i;
  std::string name;
  // Digits belong to names such as h1; they have bit 32 set already, so the lower-casing leaves
  // them as they are.
  for (; i < tag.size() && (IsAsciiLetter(tag[i]) || (tag[i] >= '0' && tag[i] <= '9')); ++i)
    name += static_cast<char>(tag[i] | 32);
  return name.empty() ? "" : (closing ? "</" : "<") + name + ">";
}

namespace {

// The value of attribute `name` in one tag, "" for none.
std::string AttributeValue(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    size_t after = at + name.size();
    char before = at > 0 ? tag[at - 1] : '<';
    // The blank required before the name keeps "id" from matching the end of "data-id"; the search
    // then goes on from the next byte.
    if ((before != ' ' && before != '\t' && before != '\n') || after >= tag.size() || tag[after] != '=') continue;
    std::string_view value = tag.substr(after + 1);
    char quote = !value.empty() && (value[0] == '"' || value[0] == '\'') ? value[0] : 0;
    // For a value of "x" in quotes the closing quote is found at 2, so one byte is taken from 1.
    // Without a closing quote the length is huge and substr cuts it to the rest of the tag.
    if (quote != 0) return std::string(value.substr(1, value.find(quote, 1) - 1));
    return std::string(value.substr(0, value.find_first_of(" \t\n/>")));
  }
  return "";
}

}  // namespace

std::vector<std::string> HtmlAnchors(std::string_view html) {
  std::vector<std::string> names;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    // The tag is taken without its ">". If there is none, the length wraps to a large number and
    // substr stops at the end of the text.
    std::string_view tag = html.substr(at, html.find('>', at) - at);
    std::string kind = HtmlKind(tag);
    if (kind.empty() || kind[1] == '/' || kind == "comment") continue;
    std::string name = AttributeValue(tag, "id");
    // An id counts on any element, a name only on an <a>, and only where that has no id.
    if (name.empty() && kind == "<a>") name = AttributeValue(tag, "name");
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Walks the block once, keeping `here` at the source place of the byte being read, so that each
// tag is tallied where it stands. Columns count source bytes, not the characters put out.
std::string HtmlText(std::string_view html, MdPos pos, HtmlTally& tally) {
  std::string out;
  MdPos here = pos;
  for (size_t at = 0; at < html.size();) {
    char c = html[at];
    if (c == '\n') {
      out += ' ';
      ++here.line, here.column = 1;
      ++at;
      continue;
    }
    if (c == '<') {
      bool comment = html.substr(at, 4) == "<!--";
      size_t end = comment ? html.find("-->", at + 4) : html.find('>', at + 1);
      std::string_view tag = html.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
      std::string kind = HtmlKind(tag);
      // A "<" that begins no tag, or whose tag or comment is not closed, falls through and is kept
      // as a character of the text.
      if (!kind.empty() && end != std::string_view::npos) {
        tally.Note(kind, here);
        if (kind == "<br>") out += '\n';
        for (size_t k = at; k < end + (comment ? 3 : 1); ++k) {
          // The increment that follows makes this column 1 for the first byte after the line end.
          if (html[k] == '\n') ++here.line, here.column = 0;
          ++here.column;
        }
        at = end + (comment ? 3 : 1);
        continue;
      }
    }
    char32_t decoded;
    if (size_t used = c == '&' ? DecodeReference(html, at, decoded) : 0; used > 0) {
      char bytes[4];
      out.append(bytes, EncodeUtf8(decoded, bytes));
      // The place moves by the length of the reference in the source: "&amp;" puts out one byte
      // but advances five columns.
      at += used, here.column += static_cast<int>(used);
      continue;
    }
    out += c;
    ++at, ++here.column;
  }
  return out;
}

namespace {

MdPos StartOf(cmark_node* node) { return {cmark_node_get_start_line(node), cmark_node_get_start_column(node)}; }

bool IsStrikethrough(cmark_node* node) { return std::strcmp(cmark_node_get_type_string(node), "strikethrough") == 0; }

// Percent escapes of an address decoded, as a browser reads a fragment.
std::string DecodePercent(std::string_view text) {
  std::string out;
  auto hex = [](char d) {
    return d >= '0' && d <= '9' ? d - '0' : (d | 32) >= 'a' && (d | 32) <= 'f' ? (d | 32) - 'a' + 10 : -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape that is cut short or has a digit that is not hex stays as written. Decoded bytes
    // are joined as they come, so "%C3%A9" becomes the two UTF-8 bytes of one letter and can match
    // an anchor's name.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The address as the page shows it: a mail address without its scheme.
std::string ShownAddress(const std::string& url) { return url.rfind("mailto:", 0) == 0 ? url.substr(7) : url; }

// True when printing the address after the link's text would only repeat it, also where the text
// merely leaves out the scheme.
bool TextIsAddress(const std::string& text, const std::string& url) {
  return text == url || text == ShownAddress(url) || "http://" + text == url || "https://" + text == url;
}

void AppendPlain(cmark_node* parent, std::string& out);

// Turns inline nodes into a flat run of characters in out_, each with its style and source place.
// Link starts and anchors are entries in the same run, whose link field holds the number that
// page_ gave them; other characters have -1 there.
class Reader {
 public:
  Reader(Page& page, HtmlTally& tally) : page_(page), tally_(tally) {}

  void Children(cmark_node* parent, Style style) {
    // Below this depth the text keeps the style it was called with, but links get no entry on the
    // page and inline HTML is neither shown nor tallied.
    if (depth_ == kMostNesting) {  // deeper than any text needs: the rest as its plain text
      std::string plain;
      AppendPlain(parent, plain);
      Text(plain, style, StartOf(parent), false);
      return;
    }
    ++depth_;
    for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) Node(n, style);
    --depth_;
  }

  // Moves the result out, so it is called once, after the walk.
  InlineText Take() { return std::move(out_); }

 private:
  // With `follows` the column advances by the bytes of each character, matching the source.
  // Without it all characters share `pos`, for text that does not stand in the source in that
  // form, such as an address put after its link.
  void Text(std::string_view text, Style style, MdPos pos, bool follows = true) {
    char32_t c;
    MdPos at = pos;
    for (size_t i = 0; i < text.size();) {
      size_t used = DecodeUtf8(text, i, c);
      if (used == 0) c = 0xFFFD, used = 1;
      if (c == '\n' || c == '\r') c = ' ';
      out_.push_back({c, style, -1, at});
      if (follows) at.column += static_cast<int>(used);
      i += used;
    }
  }

  // A place for a node the parser gives none: just after the character before it.
  MdPos After() const {
    if (out_.empty()) return {};
    MdPos p = out_.back().pos;
    return {p.line, p.column + 1};
  }

  void Node(cmark_node* n, Style style) {
    const char* literal = cmark_node_get_literal(n);
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT: Text(literal ? literal : "", style, StartOf(n)); break;
      case CMARK_NODE_CODE: Text(literal ? literal : "", style, StartOf(n)); break;
      case CMARK_NODE_SOFTBREAK: out_.push_back({' ', style, -1, After()}); break;
      case CMARK_NODE_LINEBREAK: out_.push_back({kHardBreak, style, -1, After()}); break;
      // A character has a single style, so bold wins over italic whichever of the two is the outer
      // one.
      case CMARK_NODE_EMPH: Children(n, style == kBold ? kBold : kItalic); break;
      case CMARK_NODE_STRONG: Children(n, kBold); break;
      case CMARK_NODE_LINK: Link(n, style); break;
      case CMARK_NODE_IMAGE: Image(n, style); break;
      case CMARK_NODE_HTML_INLINE: Html(literal ? literal : "", StartOf(n)); break;
      default:
        // Strikethrough comes from an extension and is known by its type's name, not by a constant
        // of the switch; its text is shown in the surrounding style.
        if (IsStrikethrough(n))
          Children(n, style);
        else if (literal != nullptr)
          Text(literal, style, StartOf(n));
        else
          Children(n, style);
        break;
    }
  }

  void Link(cmark_node* n, Style style) {
    std::string url = cmark_node_get_url(n) ? cmark_node_get_url(n) : "";
    MdPos pos = StartOf(n);
    if (!url.empty() && url[0] == '#') {
      // The start entry goes before the link's text, since folding keeps it with the word that
      // follows it.
      out_.push_back({kLinkStart, style, page_.AddLink(DecodePercent(url.substr(1)), pos), pos});
      Children(n, style);
      return;
    }
    Children(n, style);
    if (url.empty() || TextIsAddress(PlainText(n), url)) return;
    // Any other address is written out after the text in angle brackets, at the place of the link
    // itself.
    Text(" <" + ShownAddress(url) + ">", style, pos, false);
  }

  // The children are the image's description; the image's address is not shown.
  void Image(cmark_node* n, Style style) {
    MdPos pos = StartOf(n);
    Text("[image: ", style, pos, false);
    Children(n, style);
    Text("]", style, pos, false);
  }

  void Html(std::string_view tag, MdPos pos) {
    std::string kind = HtmlKind(tag);
    // What HtmlKind does not know as a tag or comment is shown as it was written.
    if (kind.empty()) return Text(tag, kPlain, pos);
    tally_.Note(kind, pos);
    if (kind == "<br>") out_.push_back({kHardBreak, kPlain, -1, pos});
    for (std::string& name : HtmlAnchors(tag)) out_.push_back({kAnchorHere, kPlain, page_.AddHtmlAnchor(name), pos});
  }

  // Bounds the recursion between Children and Node, and with it the stack a deeply nested text can
  // use.
  static constexpr int kMostNesting = 64;

  Page& page_;
  HtmlTally& tally_;
  InlineText out_;
  int depth_ = 0;
};

// An iteration rather than a recursion: emphasis may nest as deep as the file is long.
void AppendPlain(cmark_node* parent, std::string& out) {
  cmark_iter* it = cmark_iter_new(parent);
  for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(it);
    // The iterator reports a container on entering and on leaving it, and the parent too; taking
    // only the entries below the parent adds each text once.
    if (ev != CMARK_EVENT_ENTER || n == parent) continue;
    cmark_node_type type = cmark_node_get_type(n);
    if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
      out += ' ';
    else if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE)
      out += cmark_node_get_literal(n) ? cmark_node_get_literal(n) : "";
  }
  cmark_iter_free(it);
}

}  // namespace

// `style` is what the block starts with, bold for a heading. Reading also registers links and
// anchors on the page and tallies HTML, so a second call for the same block would count its tags
// twice.
InlineText ReadInlines(cmark_node* parent, Style style, Page& page, HtmlTally& tally) {
  Reader reader(page, tally);
  reader.Children(parent, style);
  return reader.Take();
}

// Touches neither page nor tally, so it can be called repeatedly on a node, as for a heading's
// anchor, its menu label and the title. Inline HTML leaves nothing in the result.
std::string PlainText(cmark_node* parent) {
  std::string out;
  AppendPlain(parent, out);
  return out;
}

}  // namespace tavrin::markdown
