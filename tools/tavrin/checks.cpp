#include "tools/tavrin/checks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

const SourcePos kOptionPos{};

// The index of the first byte of a line that does not fit in `limit` columns: for a link,
// its marker (its target digits take no columns).
size_t FirstOverflow(const std::vector<uint8_t>& text, size_t begin, size_t end, int limit) {
  DocumentText doc = TextRecord(text);
  int width = 0;
  for (TextWalk walk = WalkText(doc, PosOf(begin), PosOf(end) - 1); !AtEnd(walk);) {
    TextItem item = NextItem(walk);
    width += PieceColumns(item.piece);
    if (width > limit) return IndexOf(item.pos);
  }
  return end;
}

void CheckTitle(const BlockOptions& options, Diagnostics& diagnostics) {
  int width = 0;
  for (uint8_t c : options.title) width += TitleColumns(c);
  if (width > kTitleColumns)
    diagnostics.Error(kOptionPos, "the title is " + std::to_string(width) + " columns wide; the title bar shows " +
                                      std::to_string(kTitleColumns));
  if (std::search(options.title.begin(), options.title.end(), kLocatorMark.begin(), kLocatorMark.end()) !=
      options.title.end())
    diagnostics.Error(kOptionPos, "the title holds the reader's locator mark (code 5 and ZZZZZ)");
}

// The place of the first character past `limit`, header line included.
SourcePos PlacePast(const Body& body, size_t headerSize, size_t limit) {
  size_t first = limit - std::min(headerSize, limit);
  return first < body.origin.size() ? body.origin[first] : SourcePos{};
}

// The author's place of body line `line` (from 1), a line past the limit of lines: with
// --wrap it stands within an author's line.
SourcePos PlaceOfLine(const Body& body, int line) {
  int seen = 1;
  for (size_t i = 0; i < body.bytes.size() && seen < line; ++i)
    if (body.bytes[i] == kCR && ++seen == line && i + 1 < body.origin.size()) return body.origin[i + 1];
  return {line, 1};
}

// Past the larger form's limits no reader takes the text: said with the count.
bool CheckLargerLimits(const Body& body, size_t headerSize, Diagnostics& diagnostics) {
  size_t total = headerSize + body.bytes.size();
  bool fits = true;
  if (total > static_cast<size_t>(kLargerTextSize)) {
    diagnostics.Error(PlacePast(body, headerSize, kLargerTextSize),
                      "the text passes " + std::to_string(kLargerTextSize) +
                          " characters here, more than any "
                          "reader holds; it has " +
                          std::to_string(total) + " (header line and line ends included)");
    fits = false;
  }
  if (body.lineCount > kLargerMaxLines) {
    diagnostics.Error(
        PlaceOfLine(body, kLargerMaxLines + 1),
        "the text has " + std::to_string(body.lineCount) + " lines; a reader holds " + std::to_string(kLargerMaxLines));
    fits = false;
  }
  return fits;
}

// A DOS reader holds what fits its block: one message at the first place past it.
void CheckDosLimits(const Body& body, size_t headerSize, Diagnostics& diagnostics) {
  size_t total = headerSize + body.bytes.size();
  if (FitsBlock(static_cast<long>(total), body.lineCount)) return;
  SourcePos place = total > static_cast<size_t>(kDocTextSize) ? PlacePast(body, headerSize, kDocTextSize)
                                                              : PlaceOfLine(body, kMaxLines + 1);
  diagnostics.Error(place, "the text has " + std::to_string(total) + " characters and " +
                               std::to_string(body.lineCount) + " lines; a DOS reader holds " +
                               std::to_string(kDocTextSize) + " characters and " + std::to_string(kMaxLines) +
                               " lines; the POSIX and web readers take it (leave out --target dos)");
}

void CheckSize(const Body& body, size_t headerSize, Diagnostics& diagnostics, bool dos) {
  if (CheckLargerLimits(body, headerSize, diagnostics) && dos) CheckDosLimits(body, headerSize, diagnostics);
}

// Byte 5 is also the notation's {/b}, but the text may hold the mark's bytes however they
// were written, so the message names the byte itself.
void CheckMark(const Body& body, Diagnostics& diagnostics) {
  auto at = std::search(body.bytes.begin(), body.bytes.end(), kLocatorMark.begin(), kLocatorMark.end());
  if (at != body.bytes.end())
    diagnostics.Error(body.origin[at - body.bytes.begin()],
                      "{x05} followed by ZZZZZ is the reader's locator mark and may not occur in the text");
}

// The digit shown just before a link (style codes between them do not count), or 0.
uint8_t DigitBefore(const Body& body, size_t marker) {
  size_t i = marker;
  while (i > 0 && IsStyleByte(body.bytes[i - 1])) --i;
  return i > 0 && IsDigitByte(body.bytes[i - 1]) ? body.bytes[i - 1] : 0;
}

// Whether another of the first nine links stands on the line of pick k or next to it, or
// pick k is the only one: then it belongs to a menu, where the digits should be the numbers
// of the Alt keys.
bool InMenu(const std::vector<const LinkSpan*>& picks, size_t k) {
  if (picks.size() == 1) return true;
  for (size_t other = 0; other < picks.size(); ++other)
    if (other != k && std::abs(picks[other]->pos.line - picks[k]->pos.line) <= 1) return true;
  return false;
}

// Alt-n follows the n-th link of the first 99 lines, whatever digit stands before it.
void CheckMenuLinks(const Body& body, Diagnostics& diagnostics) {
  std::vector<const LinkSpan*> picks;
  for (const LinkSpan& link : body.links) {
    if (link.pos.line > kMenuPickLines) break;
    if (picks.size() == static_cast<size_t>(kMaxMenuPicks)) {
      diagnostics.Warn(link.pos, "this is link " + std::to_string(kMaxMenuPicks + 1) + " in the first " +
                                     std::to_string(kMenuPickLines) + " lines; Alt-1 to Alt-9 reach only the first " +
                                     std::to_string(kMaxMenuPicks));
      break;
    }
    picks.push_back(&link);
  }
  for (size_t k = 0; k < picks.size(); ++k) {
    uint8_t digit = DigitBefore(body, picks[k]->marker);
    int number = static_cast<int>(k + 1);
    if (digit == 0 || digit == '0' || digit == '0' + number || !InMenu(picks, k)) continue;
    diagnostics.Warn(picks[k]->pos,
                     "Alt-" + std::to_string(number) + " follows this link, but the digit before it is " +
                         std::string(1, static_cast<char>(digit)) + "; the entries of a menu go in the order 1 to 9");
  }
}

// The 0 key follows no link, and Alt-0 goes to the menu, so a 0 before a link makes no entry.
void CheckZeroDigits(const Body& body, Diagnostics& diagnostics) {
  for (const LinkSpan& link : body.links)
    if (!link.raw && DigitBefore(body, link.marker) == '0')
      diagnostics.Warn(link.pos,
                       "a 0 before a link makes no menu entry: the 0 key follows no link, and Alt-0 "
                       "goes to the menu");
}

void CheckColor(uint8_t attribute, const char* name, Diagnostics& diagnostics) {
  if ((attribute & 0x0F) == (attribute >> 4))
    diagnostics.Warn(kOptionPos, std::string("the ") + name + " colour draws text in the colour of its background");
}

}  // namespace

// Eight bytes at a time: a word holds a byte below the blank when the test sets a high bit; a
// borrow sets a false bit only above a true one, so the word's bytes are then looked at one by
// one.
size_t NextControl(const std::vector<uint8_t>& text, size_t from) {
  constexpr uint64_t kBlanks = 0x2020202020202020u, kHighBits = 0x8080808080808080u;
  const uint8_t* bytes = text.data();
  size_t i = from, n = text.size();
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    if (((word - kBlanks) & ~word & kHighBits) != 0) break;
  }
  while (i < n && bytes[i] >= ' ') ++i;
  return i;
}

std::vector<uint8_t> HeaderLine(const BlockOptions& options) {
  std::vector<uint8_t> header;
  header.reserve(options.title.size() + 2);
  header.push_back(options.flag);
  for (uint8_t c : options.title) header.push_back(c);
  header.push_back(kCR);
  return header;
}

int LineWidth(const std::vector<uint8_t>& text, size_t begin, size_t end) {
  DocumentText doc = TextRecord(text);
  int width = 0;
  for (TextWalk walk = WalkText(doc, PosOf(begin), PosOf(end) - 1); !AtEnd(walk);)
    width += PieceColumns(NextItem(walk).piece);
  return width;
}

Usage CheckLimits(const Body& body, const BlockOptions& options, Diagnostics& diagnostics, bool folded, bool dos,
                  bool menuWarnings) {
  Usage usage;
  size_t headerSize = HeaderLine(options).size();
  usage.characters = static_cast<int>(headerSize + body.bytes.size());
  usage.lines = body.lineCount;
  usage.larger = !FitsBlock(usage.characters, usage.lines);
  CheckTitle(options, diagnostics);
  if (options.margin < 0 || options.margin > kMaxMargin)
    diagnostics.Error(kOptionPos, "the margin is " + std::to_string(options.margin) + "; it may be 0 to " +
                                      std::to_string(kMaxMargin));
  int limit = kRowColumns - std::clamp(options.margin, 0, kMaxMargin);
  const std::vector<uint8_t>& bytes = body.bytes;
  for (size_t start = 0; start < bytes.size();) {
    // A line with nothing below the blank before its end takes a column a byte; another is walked.
    size_t i = NextControl(bytes, start);
    int width = 0;
    if (i < bytes.size() && bytes[i] == kCR) {
      width = static_cast<int>(i - start);
    } else {
      const void* end = i < bytes.size() ? std::memchr(bytes.data() + i, kCR, bytes.size() - i) : nullptr;
      if (end == nullptr) break;  // bytes after the last line end are no line
      i = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes.data());
      width = LineWidth(bytes, start, i);
    }
    if (width > usage.widest) usage.widest = width, usage.widestLine = body.origin[i].line;
    if (width > limit)
      diagnostics.Error(body.origin[FirstOverflow(body.bytes, start, i, limit)],
                        "the line is " + std::to_string(width) + " columns wide; " + std::to_string(limit) +
                            " fit beside a margin of " + std::to_string(options.margin) +
                            (folded ? "" : " (--wrap folds wide lines)"));
    start = i + 1;
  }
  CheckSize(body, headerSize, diagnostics, dos);
  CheckMark(body, diagnostics);
  if (menuWarnings) CheckMenuLinks(body, diagnostics);
  CheckZeroDigits(body, diagnostics);
  CheckColor(options.normal, "normal", diagnostics);
  CheckColor(options.highlight, "highlight", diagnostics);
  CheckColor(options.status, "status", diagnostics);
  return usage;
}

}  // namespace tavrin
