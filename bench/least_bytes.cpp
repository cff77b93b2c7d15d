#include "bench/least_bytes.h"

#include <algorithm>
#include <climits>

namespace bench {
namespace {

size_t Digits(int n) { return std::to_string(n).size(); }

// A 24-bit colour in ISO 8613-6's form with semicolons: 2;R;G;B.
std::string RgbParams(int color) {
  int rgb = color - kRgbBase;
  return "2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
}

std::string FgParam(int fg) {
  if (fg == kDefault) return "39";
  if (fg < 8) return std::to_string(30 + fg);
  if (fg < 16) return std::to_string(90 + fg - 8);
  if (fg >= kRgbBase) return "38;" + RgbParams(fg);
  return "38;5;" + std::to_string(fg);
}

std::string BgParam(int bg) {
  if (bg == kDefault) return "49";
  if (bg < 8) return std::to_string(40 + bg);
  if (bg < 16) return std::to_string(100 + bg - 8);
  if (bg >= kRgbBase) return "48;" + RgbParams(bg);
  return "48;5;" + std::to_string(bg);
}

size_t SequenceBytes(const std::vector<std::string>& params) {
  size_t n = 3;  // ESC [ ... m
  for (const std::string& p : params) n += p.size();
  return n + (params.empty() ? 0 : params.size() - 1);
}

bool IsBlank(const Cell& c) { return c.glyph == " "; }

// A blank keeps the foreground in force: it does not show.
Attr Shown(const Attr& current, const Cell& target) {
  Attr a = target.attr;
  if (IsBlank(target)) a.fg = current.fg;
  return a;
}

// Erased cells (EL, ECH, ED, the rows freed by a scroll) take the background in force only.
bool Erasable(const Cell& target) {
  return IsBlank(target) && !target.attr.reverse && !target.attr.underline && !target.attr.blink;
}

Attr WithBackground(Attr a, int bg) {
  a.bg = bg;
  return a;
}

Cell ErasedCell(int bg) {
  Cell c;
  c.attr.bg = bg;
  return c;
}

// The cost of writing cells [from, to) of the row as they are in `after`, from the
// attributes in force; leaves the attributes in `sgr`.
size_t WriteBytes(const Screen& after, int row, int from, int to, Attr& sgr) {
  size_t n = 0;
  for (int c = from; c < to; ++c) {
    const Cell& t = after.At(row, c);
    Attr next = Shown(sgr, t);
    n += SgrBytes(sgr, next) + t.glyph.size();
    sgr = next;
  }
  return n;
}

void Advance(TerminalModel& m, int columns) {
  if (++m.column >= columns) {
    m.column = columns - 1;
    m.cursorKnown = false;  // pending wrap: only an absolute column is safe
  }
}

size_t RepaintRow(Screen& now, const Screen& after, int row, TerminalModel& m) {
  const int columns = after.columns;
  auto differs = [&](int c) { return !SameLook(now.At(row, c), after.At(row, c)); };
  int first = 0;
  while (first < columns && !differs(first)) ++first;
  if (first == columns) return 0;
  int last = columns - 1;
  while (!differs(last)) --last;

  size_t bytes = 0;
  int c = first;
  auto place = [&](int column) {
    bytes += MoveBytes(m, row, column);
    m.row = row;
    m.column = column;
    m.cursorKnown = true;
  };
  while (c <= last) {
    bool there = m.cursorKnown && m.row == row && m.column == c;
    if (!differs(c)) {
      int next = c;
      while (!differs(next)) ++next;
      Attr sgr = m.sgr;
      size_t rewrite = there ? WriteBytes(after, row, c, next, sgr) : SIZE_MAX;
      size_t jump = MoveBytes(m, row, next);
      if (rewrite <= jump) {
        bytes += rewrite;
        m.sgr = sgr;
        for (int k = c; k < next; ++k) now.At(row, k) = after.At(row, k);
        m.column = next;
      } else {
        place(next);
      }
      c = next;
      continue;
    }
    if (!there) place(c);
    const Cell& target = after.At(row, c);
    if (Erasable(target)) {
      int end = c;
      while (end < columns && Erasable(after.At(row, end)) && after.At(row, end).attr.bg == target.attr.bg) ++end;
      Attr erase = WithBackground(m.sgr, target.attr.bg);
      size_t setBg = SgrBytes(m.sgr, erase);
      int runEnd = std::min(end, last + 1);  // the blanks that must change
      Attr sgr = m.sgr;
      size_t write = WriteBytes(after, row, c, runEnd, sgr);
      size_t eraseBytes = end == columns ? 3 : 3 + (runEnd - c > 1 ? Digits(runEnd - c) : 0);  // EL or ECH
      if (setBg + eraseBytes < write) {
        bytes += setBg + eraseBytes;
        m.sgr = erase;
        int cleared = end == columns ? columns : runEnd;
        for (int k = c; k < cleared; ++k) now.At(row, k) = ErasedCell(target.attr.bg);
        c = cleared;  // the cursor stays where the erase started
        continue;
      }
    }
    Attr next = Shown(m.sgr, target);
    bytes += SgrBytes(m.sgr, next) + target.glyph.size();
    m.sgr = next;
    now.At(row, c) = target;
    Advance(m, columns);
    ++c;
  }
  return bytes;
}

size_t Repaint(Screen& now, const Screen& after, TerminalModel& m) {
  size_t bytes = 0;
  for (int r = 0; r < after.rows; ++r) bytes += RepaintRow(now, after, r, m);
  return bytes;
}

// The rows of the region moved by k (up when positive); the freed rows blank in bg.
Screen Scrolled(const Screen& before, int top, int bottom, int k, int bg) {
  Screen s = before;
  for (int r = top; r <= bottom; ++r) {
    int from = r + k;
    for (int c = 0; c < before.columns; ++c)
      s.At(r, c) = (from >= top && from <= bottom) ? before.At(from, c) : ErasedCell(bg);
  }
  return s;
}

int RowsMatching(const Screen& before, const Screen& after, int top, int bottom, int k) {
  int n = 0;
  for (int r = top; r <= bottom; ++r) {
    int from = r + k;
    if (from < top || from > bottom) continue;
    bool same = true;
    for (int c = 0; c < after.columns && same; ++c) same = SameLook(before.At(from, c), after.At(r, c));
    n += same;
  }
  return n;
}

struct Option {
  size_t bytes = SIZE_MAX;
  TerminalModel model;
};

void Consider(Option& best, size_t bytes, const TerminalModel& model) {
  if (bytes < best.bytes) best = Option{bytes, model};
}

// The backgrounds worth setting before an erase or a scroll: the one in force and the most
// common background of the new screen.
std::vector<int> Backgrounds(const Screen& after, const TerminalModel& m) {
  std::vector<std::pair<int, int>> counts;
  for (const Cell& c : after.cells) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c.attr.bg; });
    if (it == counts.end()) {
      counts.push_back({c.attr.bg, 1});
    } else {
      ++it->second;
    }
  }
  std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<int> out = {m.sgr.bg};
  if (!counts.empty() && counts[0].first != m.sgr.bg) out.push_back(counts[0].first);
  return out;
}

}  // namespace

bool SameLook(const Cell& a, const Cell& b) {
  if (a.glyph != b.glyph) return false;
  if (IsBlank(a)) {
    return a.attr.bg == b.attr.bg && a.attr.reverse == b.attr.reverse && a.attr.underline == b.attr.underline &&
           (!a.attr.reverse || a.attr.fg == b.attr.fg);
  }
  return a.attr == b.attr;
}

size_t SgrBytes(const Attr& from, const Attr& to, bool blank) {
  Attr target = to;
  if (blank) target.fg = from.fg;
  if (from == target) return 0;
  std::vector<std::string> change;
  if (from.fg != target.fg) change.push_back(FgParam(target.fg));
  if (from.bg != target.bg) change.push_back(BgParam(target.bg));
  if (from.bold != target.bold) change.push_back(target.bold ? "1" : "22");
  if (from.underline != target.underline) change.push_back(target.underline ? "4" : "24");
  if (from.blink != target.blink) change.push_back(target.blink ? "5" : "25");
  if (from.reverse != target.reverse) change.push_back(target.reverse ? "7" : "27");
  // Or a reset followed by what differs from the defaults.
  std::vector<std::string> reset = {"0"};
  if (!blank && target.fg != kDefault) reset.push_back(FgParam(target.fg));
  if (target.bg != kDefault) reset.push_back(BgParam(target.bg));
  if (target.bold) reset.push_back("1");
  if (target.underline) reset.push_back("4");
  if (target.blink) reset.push_back("5");
  if (target.reverse) reset.push_back("7");
  size_t resetBytes = reset.size() == 1 ? 3 : SequenceBytes(reset);
  return std::min(SequenceBytes(change), resetBytes);
}

size_t MoveBytes(const TerminalModel& m, int row, int column) {
  size_t best = (row == 0 && column == 0) ? 3 : 3 + Digits(row + 1) + (column > 0 ? 1 + Digits(column + 1) : 0);  // CUP
  bool rowKnown = true;  // the model always knows the row; the column only when cursorKnown
  if (rowKnown && row == m.row) {
    best = std::min(best, 3 + (column > 0 ? Digits(column + 1) : 0));                  // CHA
    if (column == 0) best = std::min<size_t>(best, 1);                                 // CR
    if (column > 0) best = std::min(best, 1 + 3 + (column > 1 ? Digits(column) : 0));  // CR, CUF
  }
  if (!m.cursorKnown) {
    if (column == 0 && row == m.row + 1 && m.row != (m.regionBottom < 0 ? INT_MAX : m.regionBottom))
      best = std::min<size_t>(best, 2);
    return best;
  }
  if (row == m.row && column == m.column) return 0;
  int bottom = m.regionBottom < 0 ? INT_MAX : m.regionBottom;
  if (row == m.row) {
    int d = column - m.column;
    if (d > 0) best = std::min(best, 3 + (d > 1 ? Digits(d) : 0));  // CUF
    if (d < 0)
      best = std::min(best, std::min<size_t>(static_cast<size_t>(-d), 3 + (d < -1 ? Digits(-d) : 0)));  // BS, CUB
  }
  if (column == m.column) {
    best = std::min(best, 3 + Digits(row + 1));                                               // VPA
    if (row == m.row + 1 && m.row != bottom) best = std::min<size_t>(best, 1);                // LF
    if (row > m.row) best = std::min(best, 3 + (row - m.row > 1 ? Digits(row - m.row) : 0));  // CUD
    if (row < m.row) best = std::min(best, 3 + (m.row - row > 1 ? Digits(m.row - row) : 0));  // CUU
  }
  if (column == 0) {
    best = std::min(best, 3 + Digits(row + 1) + 1);                             // VPA, CR
    if (row == m.row + 1 && m.row != bottom) best = std::min<size_t>(best, 2);  // CR LF
  }
  return best;
}

size_t LeastBytes(const Screen& before, const Screen& after, TerminalModel& model) {
  Option best;
  {
    TerminalModel m = model;
    Screen now = before;
    Consider(best, Repaint(now, after, m), m);
  }
  // Erase the whole screen in one background first.
  for (int bg : Backgrounds(after, model)) {
    TerminalModel m = model;
    size_t bytes = SgrBytes(m.sgr, WithBackground(m.sgr, bg)) + 4;  // ED 2
    m.sgr = WithBackground(m.sgr, bg);
    Screen now(after.rows, after.columns);
    for (Cell& c : now.cells) c = ErasedCell(bg);
    Consider(best, bytes + Repaint(now, after, m), m);
  }
  // Scroll a region by k rows, the freed rows erased in the background chosen.
  const int rows = after.rows;
  const std::pair<int, int> regions[] = {{0, rows - 1}, {1, rows - 2}, {0, rows - 2}, {1, rows - 1}};
  for (auto [top, bottom] : regions) {
    int height = bottom - top + 1;
    // Only the shifts that line up more rows than staying put, the best two of them.
    int still = RowsMatching(before, after, top, bottom, 0);
    std::vector<std::pair<int, int>> shifts;  // rows matching, k
    for (int k = -(height - 1); k <= height - 1; ++k) {
      int matching = k == 0 ? 0 : RowsMatching(before, after, top, bottom, k);
      if (matching > still) shifts.push_back({matching, k});
    }
    std::sort(shifts.begin(), shifts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (shifts.size() > 2) shifts.resize(2);
    for (auto [matching, k] : shifts) {
      for (int bg : Backgrounds(after, model)) {
        TerminalModel m = model;
        size_t bytes = 0;
        int currentTop = m.regionBottom < 0 ? 0 : m.regionTop;
        int currentBottom = m.regionBottom < 0 ? rows - 1 : m.regionBottom;
        if (currentTop != top || currentBottom != bottom) {
          bytes += 4 + Digits(top + 1) + Digits(bottom + 1);  // DECSTBM, which homes the cursor
          m.regionTop = top;
          m.regionBottom = bottom;
          m.row = m.column = 0;
          m.cursorKnown = true;
        }
        bytes += SgrBytes(m.sgr, WithBackground(m.sgr, bg));
        m.sgr = WithBackground(m.sgr, bg);
        int n = k > 0 ? k : -k;
        size_t command = 3 + (n > 1 ? Digits(n) : 0);  // SU or SD
        if (n == 1 && m.cursorKnown && ((k > 0 && m.row == bottom) || (k < 0 && m.row == top)))
          command = std::min<size_t>(command, k > 0 ? 1 : 2);  // LF at the bottom, RI at the top
        bytes += command;
        Screen now = Scrolled(before, top, bottom, k, bg);
        Consider(best, bytes + Repaint(now, after, m), m);
      }
    }
  }
  TerminalModel m = best.model;
  size_t bytes = best.bytes;
  if (after.cursorVisible) {
    bytes += MoveBytes(m, after.cursorRow, after.cursorColumn);
    m.row = after.cursorRow;
    m.column = after.cursorColumn;
    m.cursorKnown = true;
  }
  if (after.cursorVisible != m.cursorVisible) bytes += 6;  // DECTCEM
  m.cursorVisible = after.cursorVisible;
  model = m;
  return bytes;
}

}  // namespace bench
