/*
 * Judges the viewer after each key by working out which page the key must leave and by comparing
 * the screen with a fresh redraw of that page. Start has to run first, on the first page, because
 * it copies the state, line index, block and screen that AfterKey compares with. AfterKey then
 * checks the fixed data, the page number, rows 1 and 25 and the body, and returns the first
 * failure as text, or an empty string. The painted cells of a hit are remembered from one key to
 * the next, so the keys have to be passed in order.
 */
#include "tests/fuzz/session/page_checker.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "document/document_block.h"
#include "navigate/search_state.h"
#include "page/render.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/numbers.h"

namespace fuzz {
namespace {

constexpr int kTop = kFirstBodyRow, kBottom = kLastBodyRow;  // body rows, 1-based

// The one block byte that the viewer writes after start-up: PrintError, after each character
// printed. Everything else stays as start-up left it, the print options too (the dialog keeps
// its answers in its job).
constexpr size_t kMayChange = offsetof(DocumentBlock, PrintError);

// Printable characters come out in quotes and the rest in hex, so a line end in a cell reads 0Dh
// and does not break up the report.
std::string Glyph(uint8_t c) {
  char buffer[16];
  if (c >= 32 && c < 127) {
    snprintf(buffer, sizeof buffer, "'%c'", c);
  } else {
    snprintf(buffer, sizeof buffer, "%02Xh", c);
  }
  return buffer;
}

// The characters of a row, control bytes as '.'.
std::string RowGlyphs(const Cells& cells, int row) {
  std::string s;
  for (int c = 0; c < pc::kColumns; ++c) {
    uint8_t ch = cells.Char(row - 1, c);
    s += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '.';
  }
  return s;
}

// The text of the line that a fresh redraw puts on the row, bytes outside ' '..'~' in hex.
std::string LineOnRow(const ViewerState& state, int row) {
  int line = state.BottomLine - kLastBodyRow + row;
  if (line < 1 || line > state.LineCount) return "";
  std::string s = "; row " + std::to_string(row) + " holds line " + std::to_string(line) + ": \"";
  for (uint16_t p = state.LineStart[line]; p < state.LineStart[line + 1] && p <= state.TextEnd; ++p) {
    uint8_t ch = DocChar(state, p);
    char buffer[8];
    snprintf(buffer, sizeof buffer, (ch >= 32 && ch < 127) ? "%c" : "\\x%02X", ch);
    s += buffer;
  }
  return s + "\"";
}

std::string Cell(int column, int row) { return "column " + std::to_string(column) + " of row " + std::to_string(row); }

// The attribute of a painted hit: 10 on 1 gives 1Ah on a colour screen, 0 on 7 gives 70h on the
// others.
uint8_t HitAttribute() { return IsColorScreen() ? MakeAttr(10, 1) : MakeAttr(0, 7); }

// What a key must leave behind. The defaults demand nothing beyond a page within the document,
// which suits a search hit, whose page is not predicted here.
struct Expected {
  int bottom = -1;         // -1: any page within the document
  bool untouched = false;  // the body must not change at all
  int message = -1;        // 1: a two-second message must show, 0: none may, -1: either
};

Expected Nothing(int bottom) { return Expected{bottom, true, 0}; }

// The links as the page shows them, read only within the text: the line a link's digits
// name (the first 28 digits, as a 32-bit number), or 0 when that is not a line.
uint16_t LinkTarget(const ViewerState& s, uint16_t marker) {
  std::string digits;
  for (uint16_t q = static_cast<uint16_t>(marker + 1); q <= s.TextEnd && IsDigit(DocChar(s, q)); ++q)
    if (digits.size() < kSearchTextCapacity) digits += static_cast<char>(DocChar(s, q));
  size_t first = digits.find_first_not_of('0');
  if (digits.empty() || first == std::string::npos) return 0;
  digits = digits.substr(first);
  // The length is tested before the conversion because stoll throws on a number too large for it,
  // and up to 28 digits can arrive here. Ten digits always fit, and the limit of 32 bits is then
  // tested on the value.
  if (digits.size() > 10 || std::stoll(digits) > 0x7FFFFFFF) return 0;
  long long n = std::stoll(digits);
  return n >= 1 && n <= s.LineCount ? static_cast<uint16_t>(n) : 0;
}

// The marker that a digit key follows: the first key digit in the page's 23 lines with only
// style codes between it and a marker; 0 when there is none.
uint16_t PickMarker(const ViewerState& s, int top, uint8_t key) {
  int ends = 0;
  for (uint16_t p = s.LineStart[top]; p <= s.TextEnd; ++p) {
    uint8_t c = DocChar(s, p);
    // The count rises only at a line end, and the 23rd one closes the last line of the page, so
    // digits below the page are not found.
    if (c == kCR && ++ends == kBodyRows) return 0;
    if (c != key) continue;
    uint16_t q = static_cast<uint16_t>(p + 1);
    while (q <= s.TextEnd && IsStyleCode(DocChar(s, q))) ++q;
    // A digit without a marker behind it does not end the search. For key '1' and the text "11"
    // before a marker, the first '1' is followed by a digit and passed over, and the second one
    // matches.
    if (q <= s.TextEnd && DocChar(s, q) == kLinkMarker) return q;
  }
  return 0;
}

Expected Follow(const ViewerState& s, uint16_t marker, int b) {
  uint16_t line = LinkTarget(s, marker);
  return line ? Expected{line + 22, false, 0} : Expected{b, true, 1};
}

// Alt-0 to Alt-9 (and Shift-F5 to F7), after upper-casing; -1 for other codes.
int MenuPickNumber(uint8_t code) {
  if (code == 0x81) return 0;
  // Upper-casing takes 20h from the codes 78h to 7Ah of Alt-1 to Alt-3, which makes them equal to
  // Shift-F5 to Shift-F7. So 58h gives 1, while 7Bh, above the letters, is unchanged and gives 4.
  if (code >= 0x58 && code <= 0x5A) return code - 0x57;
  if (code >= 0x7B && code <= 0x80) return code - 0x77;
  return -1;
}

Expected MenuPickPage(const ViewerState& s, int n, int b) {
  uint8_t count = Block().MenuPickCount;
  if (count == 0 || n > count) return Nothing(b);
  if (n > 0) return Follow(s, s.MenuPick[n], b);
  int line = 1;
  while (line <= s.LineCount && s.LineStart[line] < s.MenuPick[1]) ++line;
  if (line >= s.LineCount) return Nothing(b);
  return Expected{(line >= 9 ? line - 8 : 1) + 22, false, 0};
}

// The page each key must leave, from the paging rules and the links of the page and the
// menu. B is the bottom line before the key.
Expected Expect(const ViewerState& s, const DispatchedKey& k) {
  int b = k.bottomBefore, lines = s.LineCount;
  // Space arrives as a plain key but moves like Down, so it is handled with the extended keys.
  if (k.extended || k.code == ' ') {
    switch (k.code) {
      case keys::kDown:
      case keys::kSpace: return b < lines ? Expected{b + 1, false, 0} : Nothing(b);
      case keys::kUp: return b > kBodyRows ? Expected{b - 1, false, 0} : Nothing(b);
      // A page key moves 22 of the 23 lines, so one line stays in view. From 60 of 100 the bottom
      // goes to 82, from 90 it stops at 100. Past a link near the end the bottom may already
      // exceed the line count, and then nothing moves.
      case keys::kPgDn: return b < lines ? Expected{b + 22 <= lines ? b + 22 : lines, false, 0} : Nothing(b);
      // 45 is 23 + 22, the last bottom line from which a full step would reach the first page or
      // pass it: 46 goes to 24, 45 and less to 23.
      case keys::kPgUp: return Expected{b > 45 ? b - 22 : kBodyRows, false, 0};
      case keys::kHome:
      case keys::kCtrlPgUp: return Expected{kBodyRows, false, 0};
      case keys::kEnd:
      case keys::kCtrlPgDn - 0x20:  // Ctrl-PgDn, upper-cased
        return lines > kBodyRows ? Expected{lines, false, 0} : Nothing(b);
      // The help box covers the page and the page is put back, so the bottom line must stay, while
      // the body is held only to the fresh redraw.
      case keys::kF1: return Expected{b, false, 0};
      default: {
        int n = MenuPickNumber(k.code);
        return n >= 0 ? MenuPickPage(s, n, b) : Nothing(b);
      }
    }
  }
  switch (k.code) {
    case 'F':
    case 'R': return k.searchHit ? Expected{} : Expected{b, true, -1};
    case 'P': return Expected{b, true, -1};
    default:
      if (k.code < '1' || k.code > '9') return Nothing(b);
      uint16_t marker = PickMarker(s, b - 22, k.code);
      return marker ? Follow(s, marker, b) : Nothing(b);
  }
}

bool IsLineDown(const DispatchedKey& k) {
  return (k.extended || k.code == ' ') && (k.code == keys::kDown || k.code == keys::kSpace);
}
bool IsLineUp(const DispatchedKey& k) { return k.extended && k.code == keys::kUp; }

// Whether every line, drawn from the body colour, ends in the body colour.
bool StyleRunsCloseOnEveryLine(const ViewerState& state) {
  // Drawing goes to the live machine and changes CurrentColor, so both are saved and put back;
  // otherwise the check itself would alter the screen under test.
  static pc::Machine saved;
  static ViewerState copy;
  saved = pc::TheMachine();
  uint8_t color = CurrentColor;
  copy = state;
  bool closed = true;
  for (uint16_t line = 1; line <= state.LineCount && closed; ++line) {
    // Each line starts from the body colour, so a colour left over at its end comes from that line
    // alone. One such line is enough to end the loop.
    CurrentColor = Colors.NormalColor;
    DrawRow(copy, kLastBodyRow, line);
    closed = CurrentColor == Colors.NormalColor;
  }
  pc::TheMachine() = saved;
  CurrentColor = color;
  return closed;
}

std::string CheckLineIndex(const ViewerState& s) {
  std::ostringstream out;
  uint16_t lines = s.LineCount;
  if (lines > kMaxLines) return "LineCount " + std::to_string(lines) + " is above the index's limit";
  if (s.LineStart[1] != s.FirstTextPos) return "LineStart[1] is not FirstTextPos";
  for (uint16_t k = 1; k <= lines; ++k) {
    // Starts must rise strictly, so no line is empty of characters, and the entry after the last
    // line marks the end of the text. The other checks rely on this when they read up to
    // LineStart[line + 1].
    if (s.LineStart[k + 1] <= s.LineStart[k] || s.LineStart[k + 1] > kDocTextSize + 1) {
      out << "LineStart[" << k + 1 << "] = " << s.LineStart[k + 1] << " does not follow LineStart[" << k
          << "] = " << s.LineStart[k];
      return out.str();
    }
    // Only the last line may lack a line end, and only if the text itself stops without one.
    bool lastWithoutEnd = k == lines && DocChar(s, s.TextEnd) != kCR;
    if (!lastWithoutEnd && DocChar(s, static_cast<uint16_t>(s.LineStart[k + 1] - 1)) != kCR)
      return "line " + std::to_string(k) + " does not end with a line end";
  }
  if (lines + 2 <= kLineStartEntries && s.LineStart[lines + 2] != kSentinel)
    return "the entry after the last line start is not the sentinel";
  uint8_t picks = Block().MenuPickCount;
  if (picks > kMaxMenuPicks) return "MenuPickCount " + std::to_string(picks) + " is above 9";
  for (uint8_t i = 1; i <= picks; ++i) {
    uint16_t p = s.MenuPick[i];
    if (DocChar(s, p) != kLinkMarker || p < s.FirstTextPos || (i > 1 && p <= s.MenuPick[i - 1]))
      return "MenuPick[" + std::to_string(i) + "] = " + std::to_string(p) + " is not a link marker in text order";
    uint16_t line = 1;
    while (line < lines && s.LineStart[line + 1] <= p) ++line;
    if (line > kMenuPickLines) return "MenuPick[" + std::to_string(i) + "] lies in line " + std::to_string(line);
  }
  return "";
}

}  // namespace

Cells ReadScreen() {
  Cells cells;
  std::memcpy(cells.page, pc::TheMachine().page, sizeof cells.page);
  return cells;
}

// Redraws from a copy of the state on the live machine, takes the cells and puts machine and
// colour back, so the caller finds the screen as the key left it.
Cells FreshPage(const ViewerState& state) {
  static pc::Machine saved;
  static ViewerState copy;
  saved = pc::TheMachine();
  uint8_t color = CurrentColor;
  copy = state;
  RedrawPage(copy);
  Cells cells = ReadScreen();
  pc::TheMachine() = saved;
  CurrentColor = color;
  return cells;
}

std::string PageChecker::Start(const ViewerState& state) {
  std::string failure = CheckLineIndex(state);
  if (!failure.empty()) return failure;
  if (state.BottomLine != kBodyRows) return "the first page does not end at line 23";
  if (state.PageLength != 66) return "PageLength is not 66 at start";
  start_ = ReadScreen();
  fixed_ = state;
  // The state holds LineStart as a pointer, so copying the state does not copy the entries; a
  // changed entry would show in both without this second copy.
  std::memcpy(lineStartCopy_, state.LineStart, sizeof lineStartCopy_);
  std::memcpy(blockCopy_, &Block(), kBlockSize);
  // Needed before CheckBody, which reads the answer to decide how strictly it compares colours.
  closedRuns_ = StyleRunsCloseOnEveryLine(state);
  std::memset(hitMask_, 0, sizeof hitMask_);
  failure = CheckRows1And25(state);
  if (!failure.empty()) return failure;
  return CheckBody(state, DispatchedKey{});
}

std::string PageChecker::AfterKey(const ViewerState& state, const DispatchedKey& key) {
  std::string failure;
  if (pc::CursorVisible(pc::TheMachine())) failure = "the cursor is visible in the main loop";
  // Comes before the page checks because they find lines through the index and the text; with a
  // changed index their reports would mislead.
  if (failure.empty()) failure = CheckFixed(state);
  if (failure.empty()) failure = CheckPage(state, key);
  if (failure.empty()) failure = CheckRows1And25(state);
  if (failure.empty()) failure = CheckBody(state, key);
  if (failure.empty() && state.PageLength != 66 && (state.PageLength < 13 || state.PageLength > 199))
    failure = "PageLength is " + std::to_string(state.PageLength);
  if (failure.empty()) return "";
  char label[64];
  snprintf(label, sizeof label,
           "after the %s key %02Xh on the page ending at line %u: ", key.extended ? "extended" : "plain", key.code,
           static_cast<unsigned>(key.bottomBefore));
  return label + failure;
}

std::string PageChecker::CheckFixed(const ViewerState& s) {
  const ViewerState& f = fixed_;
  if (s.FirstTextPos != f.FirstTextPos || s.TextEnd != f.TextEnd || s.LineCount != f.LineCount ||
      s.TextRef != f.TextRef)
    return "FirstTextPos, TextEnd, LineCount or TextRef changed after start-up";
  if (s.LineStart != f.LineStart || std::memcmp(s.LineStart, lineStartCopy_, sizeof lineStartCopy_) != 0)
    return "the line index changed after start-up";
  if (std::memcmp(s.MenuPick, f.MenuPick, sizeof s.MenuPick) != 0) return "the menu picks changed after start-up";
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&Block());
  if (std::memcmp(block, blockCopy_, kBlockSize) == 0) return "";
  for (size_t i = 0; i < kBlockSize; ++i)
    if (block[i] != blockCopy_[i] && i != kMayChange) return "byte " + std::to_string(i) + " of the block changed";
  // Takes over the permitted change, so that the quick comparison above succeeds again after the
  // next key.
  blockCopy_[kMayChange] = block[kMayChange];
  return "";
}

std::string PageChecker::CheckPage(const ViewerState& state, const DispatchedKey& key) const {
  int bottom = state.BottomLine, lines = state.LineCount;
  // The top line, 22 above the bottom one, may be any line of the document, since a link can put
  // the last line at the top. With 100 lines the bottom runs from 23 to 122; an empty document
  // still has the page that ends at 23.
  int lastTop = lines > 1 ? lines : 1;
  if (bottom - 22 < 1 || bottom - 22 > lastTop)
    return "the page ends at line " + std::to_string(bottom) + ", outside the document of " + std::to_string(lines) +
           " lines";
  Expected e = Expect(state, key);
  if (e.bottom >= 0 && e.bottom != bottom)
    return "the key left the page ending at line " + std::to_string(bottom) + " instead of " + std::to_string(e.bottom);
  if (e.message >= 0 && e.message != key.messageShown)
    return e.message ? "the key showed no message, though it must (an invalid link)" : "the key showed a message";
  if (!e.untouched) return "";
  const size_t rowBytes = pc::kColumns * 2, first = (kTop - 1) * rowBytes, size = kBodyRows * rowBytes;
  const uint8_t* now = pc::TheMachine().page;
  if (std::memcmp(now + first, key.before.page + first, size) == 0) return "";
  for (size_t i = first; i < first + size; ++i)
    if (now[i] != key.before.page[i])
      return "a key that does nothing to the page changed " +
             Cell(static_cast<int>(i % rowBytes / 2 + 1), static_cast<int>(i / rowBytes + 1));
  return "";
}

std::string PageChecker::CheckRows1And25(const ViewerState& state) const {
  Cells now = ReadScreen();
  for (int c = 0; c < pc::kColumns; ++c)
    if (now.Char(0, c) != start_.Char(0, c) || now.Attr(0, c) != start_.Attr(0, c))
      return "row 1 changed at column " + std::to_string(c + 1);
  char position[8];
  snprintf(position, sizeof position, "%4u", static_cast<unsigned>(state.BottomLine));
  std::string expected = state.BottomLine >= state.LineCount ? " End   " : " More..";
  for (int c = 7; c < 75; ++c) expected += static_cast<char>(start_.Char(24, c));
  expected += position;
  expected += ' ';
  for (int c = 0; c < pc::kColumns; ++c) {
    if (now.Char(24, c) != static_cast<uint8_t>(expected[c]))
      return Cell(c + 1, 25) + " shows " + Glyph(now.Char(24, c)) + " instead of " +
             Glyph(static_cast<uint8_t>(expected[c]));
    if (now.Attr(24, c) != Colors.StatusColor) return Cell(c + 1, 25) + " is not in the status colour";
  }
  return "";
}

std::string PageChecker::CheckBody(const ViewerState& state, const DispatchedKey& key) {
  Cells now = ReadScreen();
  Cells fresh = FreshPage(state);
  uint8_t hit = HitAttribute();
  // The cells that may show a hit: those of the last hit, moved with a one-line scroll, and
  // the hit row of a new hit.
  bool allowed[pc::kRows][pc::kColumns] = {};
  int shift = 0;
  // Down moves the text up one row, so a hit painted on row 12 may now show on row 11. The shift
  // applies only if the page really moved by one line.
  if (IsLineDown(key) && state.BottomLine == key.bottomBefore + 1) shift = -1;
  if (IsLineUp(key) && state.BottomLine + 1 == key.bottomBefore) shift = 1;
  for (int r = kTop - 1; r < kBottom; ++r)
    for (int c = 0; c < pc::kColumns; ++c) {
      int from = r - shift;
      // The row that scrolled in has its source outside the body, so it may show no earlier hit.
      if (from >= kTop - 1 && from < kBottom) allowed[r][c] = hitMask_[from][c];
    }
  int hitRow = state.HitLine <= 10 ? state.HitLine + 1 : 12;  // 1-based
  if (key.searchHit)
    for (int c = 0; c < pc::kColumns; ++c) allowed[hitRow - 1][c] = true;

  bool mask[pc::kRows][pc::kColumns] = {};
  for (int r = kTop - 1; r < kBottom; ++r)
    for (int c = 0; c < pc::kColumns; ++c) {
      if (now.Char(r, c) != fresh.Char(r, c))
        return Cell(c + 1, r + 1) + " shows " + Glyph(now.Char(r, c)) + "; a fresh redraw of the page shows " +
               Glyph(fresh.Char(r, c)) + LineOnRow(state, r + 1);
      uint8_t a = now.Attr(r, c);
      if (a == fresh.Attr(r, c)) continue;
      if (allowed[r][c] && a == hit) {
        mask[r][c] = true;
        continue;
      }
      // When a style run stays open past its line, a line's colour depends on where drawing began,
      // so a scrolled page may differ from a full redraw. Only the two text colours are excused,
      // and the characters must still agree.
      if (!closedRuns_ && (a == Colors.NormalColor || a == Colors.HighlightColor)) continue;
      char buffer[96];
      snprintf(buffer, sizeof buffer, " is in attribute %02Xh; a fresh redraw of the page gives %02Xh", a,
               fresh.Attr(r, c));
      return Cell(c + 1, r + 1) + buffer;
    }
  // Keeps just the cells that show the hit now, so once a cell has lost the colour it may not
  // regain it without a new hit or a scroll.
  std::memcpy(hitMask_, mask, sizeof mask);
  if (key.searchHit) {
    // The match ends in its line, within the text (the blanks after it never match).
    uint16_t end = state.LastHitPos, line = state.HitLine;
    bool inLine = line >= 1 && line <= state.LineCount && state.LineStart[line] <= end &&
                  end < state.LineStart[line + 1] && end <= state.TextEnd;
    if (!inLine)
      return "the hit ends at position " + std::to_string(end) + ", outside its line " + std::to_string(line) +
             " (lines " + std::to_string(state.LineCount) + ", text end " + std::to_string(state.TextEnd) + ")";
  }
  // If the hit colour equals a text colour, painted cells cannot be told from ordinary ones, and
  // there is nothing to read back.
  if (!key.searchHit || hit == Colors.NormalColor || hit == Colors.HighlightColor) return "";
  // The painted cells of a new hit, read along the hit row, spell the start of the key (a
  // match may have gaps: digits that the page shows and the search passes over).
  std::string painted;
  int first = -1, last = -1;
  for (int c = 0; c < pc::kColumns; ++c)
    if (mask[hitRow - 1][c]) {
      if (first < 0) first = c;
      last = c;
      painted += static_cast<char>(UpperChar(now.Char(hitRow - 1, c)));
    }
  std::string keyText(reinterpret_cast<const char*>(Search.SearchKey.chars), Search.SearchKey.length);
  // The painted text must be a beginning of the key: "LIN" passes for "LINE", while "IN" or
  // anything longer than the key fails. A hit with no painted cell is accepted.
  if (first >= 0 && keyText.compare(0, painted.size(), painted) != 0)
    return "the hit painted \"" + painted + "\" in columns " + std::to_string(first + 1) + " to " +
           std::to_string(last + 1) + " of row " + std::to_string(hitRow) + " for the search text \"" + keyText +
           "\"; the row shows \"" + RowGlyphs(now, hitRow) + "\"";
  return "";
}

}  // namespace fuzz
