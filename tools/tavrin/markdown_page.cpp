// The converted lines and their places: style runs closed where their piece ends, links
// resolved once the headings are known, and a place of the notation traced back to the
// Markdown file through the segments that each piece of a line came from.
#include <algorithm>
#include <map>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tools/tavrin/markdown_text.h"
#include "tools/tavrin/substitutions.h"

namespace tavrin::markdown {
namespace {

// Stands where a link goes until its line is known.
constexpr char kLinkHolder = '\x01';

}  // namespace

int PageColumns(char32_t c) {
  if (c == kLinkStart || c == kAnchorHere) return 0;
  if (UnicodeToCp437(c) >= 0) return 1;
  std::optional<Substitution> nearest = FindSubstitution(c);
  // Without --replace-missing a character with no nearest form is refused, whatever it takes.
  return static_cast<int>(nearest ? nearest->form.size() : FindReplacement(c).size());
}

int PageColumns(std::string_view utf8) {
  int columns = 0;
  char32_t c;
  for (size_t at = 0; at < utf8.size();) {
    size_t used = DecodeUtf8(utf8, at, c);
    columns += used == 0 ? 1 : PageColumns(c);
    at += used == 0 ? 1 : used;
  }
  return columns;
}

int NotationColumns(char32_t c, bool strict, bool replaceMissing) {
  if (strict || c == '\t' || c < 0x20 || UnicodeToCp437(c) >= 0) return 1;
  std::optional<Substitution> nearest = FindSubstitution(c);
  if (nearest) return static_cast<int>(nearest->form.size());
  return replaceMissing ? static_cast<int>(FindReplacement(c).size()) : 1;
}

std::vector<size_t> SourceLineStarts(std::string_view source) {
  std::vector<size_t> starts{0};
  for (size_t at = 0; at < source.size(); ++at) {
    bool end = source[at] == '\n' || (source[at] == '\r' && (at + 1 == source.size() || source[at + 1] != '\n'));
    if (end && at + 1 < source.size()) starts.push_back(at + 1);
  }
  return starts;
}

size_t SourceLineEnd(std::string_view source, size_t start) {
  size_t end = source.find_first_of("\r\n", start);
  return end == std::string_view::npos ? source.size() : end;
}

void Page::Mark(MdPos pos, bool follows) {
  if (!segments_.empty() && segments_.back().at == text_.size()) segments_.pop_back();
  segments_.push_back({static_cast<uint32_t>(text_.size()), pos, follows});
  expected_ = {};  // the next styled character marks where it came from
}

void Page::Put(char32_t c) {
  if (afterLink_ && c >= '0' && c <= '9') {
    // The reader would read the digit as part of the link's line number: an empty run ends them.
    text_ += style_ == kPlain ? "{i}{/i}" : style_ == kBold ? "{/b}{b}" : "{/i}{i}";
  }
  afterLink_ = false;
  if (c == '{') text_ += '{';
  char bytes[4];
  text_.append(bytes, EncodeUtf8(c, bytes));
}

void Page::SwitchStyle(Style to) {
  if (to == style_) return;
  if (style_ != kPlain) text_ += style_ == kBold ? "{/b}" : "{/i}";
  if (to != kPlain) text_ += to == kBold ? "{b}" : "{i}";
  style_ = to;
  afterLink_ = false;
}

void Page::StartLine(std::string_view prefix, MdPos pos) {
  lineStarts_.push_back(text_.size());
  Mark(pos, false);
  Plain(prefix, pos);
}

void Page::Plain(std::string_view utf8, MdPos pos, bool follows) {
  if (utf8.empty()) return;
  SwitchStyle(kPlain);
  Mark(pos, follows);
  char32_t c;
  for (size_t at = 0; at < utf8.size();) {
    size_t used = DecodeUtf8(utf8, at, c);
    if (used == 0) c = 0xFFFD, used = 1;
    Put(c);
    at += used;
  }
}

void Page::Styled(const InlineText& text, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    const InlineChar& ch = text[i];
    if (ch.c == kAnchorHere) {
      AddAnchor(htmlAnchors_[static_cast<size_t>(ch.link)], static_cast<int>(lineStarts_.size()));
      continue;
    }
    if (ch.c == kLinkStart) {
      SwitchStyle(ch.style);
      Mark(ch.pos, false);
      linkPlaces_.push_back({text_.size(), ch.link});
      text_ += kLinkHolder;  // a byte of its own, so that the places after the link have theirs
      afterLink_ = true;
      expected_ = {};
      continue;
    }
    size_t before = text_.size();
    SwitchStyle(ch.style);
    bool moved = ch.pos.line != expected_.line || ch.pos.column != expected_.column;
    if (moved || text_.size() != before) Mark(ch.pos, true);
    Put(ch.c);
    char bytes[4];
    // A doubled brace is one byte more than its place: the next character marks its own.
    expected_ = ch.c == '{' ? MdPos{} : MdPos{ch.pos.line, ch.pos.column + static_cast<int>(EncodeUtf8(ch.c, bytes))};
  }
  SwitchStyle(kPlain);
}

void Page::EndLine() {
  SwitchStyle(kPlain);
  afterLink_ = false;
  text_ += '\n';
}

int Page::AddLink(std::string anchor, MdPos pos) {
  links_.push_back({std::move(anchor), pos});
  return static_cast<int>(links_.size()) - 1;
}

void Page::AddAnchor(const std::string& anchor, int line) { anchors_.push_back({anchor, line}); }

int Page::AddHtmlAnchor(std::string anchor) {
  htmlAnchors_.push_back(std::move(anchor));
  return static_cast<int>(htmlAnchors_.size()) - 1;
}

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

}  // namespace

ConvertedText Page::Finish(Diagnostics& diagnostics) {
  std::map<std::string, int, std::less<>> lineOf, lineOfLower;
  for (const auto& [anchor, line] : anchors_) {
    lineOf.insert({anchor, line});
    lineOfLower.insert({Lower(anchor), line});
  }
  std::vector<std::string> digits(links_.size());
  for (size_t k = 0; k < links_.size(); ++k) {
    const Link& link = links_[k];
    int line = link.anchor.empty() ? 1 : 0;  // "#" alone is the top of the document
    if (auto exact = lineOf.find(link.anchor); line == 0 && exact != lineOf.end())
      line = exact->second;
    else if (auto lower = lineOfLower.find(Lower(link.anchor)); line == 0 && lower != lineOfLower.end())
      line = lower->second;
    if (line > 0) {
      digits[k] = std::to_string(line);
      continue;
    }
    std::string message = "no heading has the anchor #";
    message += link.anchor;
    message += " (a heading's anchor is its text in lower case, punctuation dropped, blanks as '-')";
    diagnostics.Error({link.pos.line, link.pos.column}, std::move(message));
  }
  ConvertedText out;
  out.notation.reserve(text_.size() + linkPlaces_.size() * 8);
  size_t from = 0, seg = 0, line = 0;
  long shift = 0;
  // The places move on by what the links written before them add, in place, so that the
  // page's tables are not held twice.
  auto copyUpTo = [&](size_t to) {
    for (; seg < segments_.size() && segments_[seg].at <= to; ++seg)
      segments_[seg].at = static_cast<uint32_t>(static_cast<long>(segments_[seg].at) + shift);
    for (; line < lineStarts_.size() && lineStarts_[line] <= to; ++line)
      lineStarts_[line] = static_cast<size_t>(static_cast<long>(lineStarts_[line]) + shift);
    out.notation.append(text_, from, to - from);
    from = to;
  };
  for (const LinkPlace& place : linkPlaces_) {
    copyUpTo(place.at);
    std::string written = digits[place.link].empty() ? "" : "{@" + digits[place.link] + "}";
    out.notation += written;
    from = place.at + 1;
    shift += static_cast<long>(written.size()) - 1;
  }
  copyUpTo(text_.size());
  out.segments = std::move(segments_);
  out.lineStarts = std::move(lineStarts_);
  *this = Page();
  return out;
}

MdPos ConvertedText::PlaceOf(SourcePos at, bool strict, bool replaceMissing) const {
  if (lineStarts.empty() || segments.empty()) return {};
  size_t line = static_cast<size_t>(std::clamp(at.line, 1, static_cast<int>(lineStarts.size()))) - 1;
  size_t offset = lineStarts[line];
  size_t end = line + 1 < lineStarts.size() ? lineStarts[line + 1] - 1 : notation.size();
  if (at.line == static_cast<int>(line) + 1) {
    char32_t c;
    for (int column = 1; offset < end;) {
      size_t used = DecodeUtf8(notation, offset, c);
      if (used == 0) c = 0xFFFD, used = 1;
      column += NotationColumns(c, strict, replaceMissing);
      if (column > at.column) break;
      offset += used;
    }
  }
  auto it = std::upper_bound(segments.begin(), segments.end(), offset,
                             [](size_t value, const Segment& s) { return value < s.at; });
  if (it == segments.begin()) return segments.front().pos;
  const Segment& s = *(it - 1);
  if (!s.follows) return s.pos;
  return {s.pos.line, s.pos.column + static_cast<int>(offset - s.at)};
}

}  // namespace tavrin::markdown
