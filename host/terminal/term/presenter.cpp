// The presenter's difference engine. A cell compares by what it looks like: a blank without
// reverse or underline looks the same in any foreground, bold or blink, so only its
// background counts; this lets a freed row of a terminal scroll, or an erase, stand for the
// blanks of a new row.
#include "host/terminal/term/presenter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "host/terminal/term/cell_bits.h"
#include "host/terminal/term/glyphs.h"
#include "host/terminal/term/screen_window.h"

namespace terminal {

bool gRunsOneByOne = false;

namespace {

constexpr int kPcColumns = pc::kColumns;
constexpr int kPcRows = pc::kRows;

// True when cells a[0..1] and b[0..1] are the same bit for bit and known (a glyph other than
// kUnknownGlyph): then each pair looks the same, as SameLook says.
inline bool SamePair(const TermCell* a, const TermCell* b) {
  uint64_t bits = PairBits(a);
  constexpr uint64_t kFirstGlyph = GlyphBits(0xFF), kSecondGlyph = uint64_t{GlyphBits(0xFF)} << 32;
  return bits == PairBits(b) && (bits & kFirstGlyph) != 0 && (bits & kSecondGlyph) != 0;
}

inline bool SameLook(const TermCell& a, const TermCell& b) {
  if (Bits(a) == Bits(b)) return a.glyph != kUnknownGlyph;
  if (a.glyph == kUnknownGlyph || b.glyph == kUnknownGlyph) return false;
  return IsPlainBlank(a) && IsPlainBlank(b) && a.style.bg == b.style.bg;
}

// A cell's four bytes keep, under this mask, only what makes it a plain blank of a background:
// the glyph, the background and the flags a blank shows; BlankLook is what they then are.
constexpr uint32_t kBlankLookMask = std::bit_cast<uint32_t>(TermCell{0xFF, CellStyle{0, 0xFF, kVisibleOnBlank}});
constexpr uint32_t BlankLook(uint8_t bg) { return std::bit_cast<uint32_t>(TermCell{' ', CellStyle{0, bg, 0}}); }

// A cell's four bytes keep, under this mask, what makes it a plain blank: its glyph and the
// flags a blank shows.
constexpr uint32_t kPlainMask = std::bit_cast<uint32_t>(TermCell{0xFF, CellStyle{0, 0, kVisibleOnBlank}});

// SameLook on the cells' four bytes, without branches: the same known cell, or a plain blank
// and a blank of the same look.
inline bool LooksSame(uint32_t a, uint32_t b) {
  return ((a == b) & ((a & GlyphBits(0xFF)) != 0)) |
         (((a & kPlainMask) == GlyphBits(' ')) & ((a & kBlankLookMask) == (b & kBlankLookMask)));
}

// Four cells' bytes, for the counts that pass over whole rows: each test gives -1 where it holds.
typedef uint32_t FourCells __attribute__((vector_size(16)));
typedef int32_t FourTests __attribute__((vector_size(16)));
inline FourCells LoadFour(const TermCell* c) {
  FourCells v;
  std::memcpy(&v, c, sizeof v);
  return v;
}
inline int32_t Sum(FourTests v) { return v[0] + v[1] + v[2] + v[3]; }

// The cells of want[0..n) that do not look the same as shown[0..n).
int ChangedCells(const TermCell* want, const TermCell* shown, int n) {
  FourTests same = {0, 0, 0, 0};
  int c = 0;
  for (; c + 4 <= n; c += 4) {
    FourCells a = LoadFour(want + c), b = LoadFour(shown + c);
    same += ((a == b) & ((a & GlyphBits(0xFF)) != 0)) |
            (((a & kPlainMask) == GlyphBits(' ')) & ((a & kBlankLookMask) == (b & kBlankLookMask)));
  }
  int changed = c + Sum(same);
  for (; c < n; ++c) changed += !LooksSame(Bits(want[c]), Bits(shown[c]));
  return changed;
}

// The cells of want[0..n) that are not plain blanks and that shown[0..n) does not show as the
// same known cell: the characters a difference must write.
int CharactersToWrite(const TermCell* want, const TermCell* shown, int n) {
  FourTests count = {0, 0, 0, 0};
  int c = 0;
  for (; c + 4 <= n; c += 4) {
    FourCells a = LoadFour(want + c), b = LoadFour(shown + c);
    count += ((a & kPlainMask) != GlyphBits(' ')) & ((a != b) | ((a & GlyphBits(0xFF)) == 0));
  }
  int characters = -Sum(count);
  for (; c < n; ++c) {
    uint32_t a = Bits(want[c]), b = Bits(shown[c]);
    characters += ((a & kPlainMask) != GlyphBits(' ')) & ((a != b) | ((a & GlyphBits(0xFF)) == 0));
  }
  return characters;
}

// Shifts the rows top..bottom of a table of rows `width` values wide by `lines` (up when > 0)
// as a terminal scroll does: the rows that stay move as one block, the freed ones take `fill`.
template <typename T>
void ScrollRows(std::vector<T>& table, int width, int top, int bottom, int lines, const T& fill) {
  int n = lines > 0 ? lines : -lines;
  int kept = std::max(bottom - top + 1 - n, 0);
  auto row = [width](auto& t, int r) { return t.begin() + static_cast<ptrdiff_t>(r) * width; };
  if (lines > 0) {
    std::copy(row(table, top + n), row(table, top + n + kept), row(table, top));
    std::fill(row(table, top + kept), row(table, bottom + 1), fill);
  } else {
    std::copy_backward(row(table, top), row(table, top + kept), row(table, bottom + 1));
    std::fill(row(table, top), row(table, bottom + 1 - kept), fill);
  }
}

// Bytes to send as a few pieces, each a string sent some times: a cursor move or a scroll is
// weighed by its length, and only the one chosen is written out. The strings are the
// capabilities' and the filled-in ones of TermStrings, which stay in place.
class Pieces {
 public:
  Pieces& Add(const std::string& text, int times = 1) {
    piece_[count_++] = Piece{&text, times};
    length_ += text.size() * static_cast<size_t>(times);
    return *this;
  }
  Pieces& Add(const Pieces& more) {
    for (int i = 0; i < more.count_; ++i) Add(*more.piece_[i].text, more.piece_[i].times);
    return *this;
  }
  size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  void AppendTo(std::string& out) const {
    for (int i = 0; i < count_; ++i)
      for (int n = 0; n < piece_[i].times; ++n) out += *piece_[i].text;
  }

 private:
  struct Piece {
    const std::string* text;
    int times;
  };
  Piece piece_[4];  // the most a move takes: a vertical and a horizontal part of two each
  int count_ = 0;
  size_t length_ = 0;
};

// Where a cursor stands, if that is known.
struct CursorPlace {
  int row, column;
  bool known;
};

// The output of one presentation with what it knows of the terminal.
struct Painter {
  const Capabilities& caps;
  const PresentOptions& options;
  TerminalState& st;
  std::string& out;
  const Glyph* glyphs = GlyphTable(options.utf8);
  // Set for a scroll trial, which draws on the state itself and keeps what it overwrites.
  struct ScrollTrial;
  ScrollTrial* journal = nullptr;

  int Rows() const { return st.front.rows; }
  int Columns() const { return st.front.columns; }
  // The terminal's string `which` with its parameters, formatted once per terminal.
  const std::string& S(ParamCap which, int p1, int p2 = 0) const { return st.strings->Get(which, p1, p2); }
  // Its length, for weighing: a string not chosen need not be filled in.
  size_t L(ParamCap which, int p1, int p2 = 0) const { return st.strings->Length(which, p1, p2); }

  // --- attributes ---

  // Colour index `index` (0-15) in the palette's shade: the VGA value in 24 bits, its
  // nearest of the 256 colours, or the terminal's own colour of that index.
  void SetColor(bool foreground, uint8_t index) {
    if (options.palette == Palette::Direct) {
      out += DirectColorSequence(foreground, index);
    } else if (!(foreground ? caps.setaf : caps.setab).empty()) {
      uint8_t sent = options.palette == Palette::Cube256 ? CubeIndexOf(index) : index;
      out += S(foreground ? ParamCap::Setaf : ParamCap::Setab, sent);
    } else {
      out += S(foreground ? ParamCap::Setf : ParamCap::Setb, kTerminalIndex[index & 7] | (index & 8));
    }
    (foreground ? st.sgr.fg : st.sgr.bg) = index;
  }
  void SetForeground(uint8_t index) { SetColor(true, index); }
  void SetBackground(uint8_t index) { SetColor(false, index); }
  void Reset() {
    out += caps.sgr0;
    st.sgr = CellStyle{};
    st.sgrKnown = true;
  }
  void AddFlag(uint8_t flag, const std::string& cap) {
    if (cap.empty()) return;
    out += cap;
    st.sgr.flags |= flag;
  }

  // True when the attributes in force draw `want`; for a plain blank only the background
  // matters.
  bool StyleInForce(const CellStyle& want, bool blank) const {
    if (!st.sgrKnown) return false;
    if (blank) return (st.sgr.flags & kVisibleOnBlank) == 0 && st.sgr.bg == want.bg;
    return st.sgr == want;
  }

  // Brings the attributes to `want`. For a plain blank only the background matters.
  void SetStyle(const CellStyle& want, bool blank) {
    if (StyleInForce(want, blank)) return;  // most cells: nothing to change
    const CellStyle& cur = st.sgr;
    uint8_t dropped = blank ? cur.flags & kVisibleOnBlank : cur.flags & ~want.flags;
    bool reset = !st.sgrKnown || dropped != 0 || (want.bg == kDefaultColor && cur.bg != kDefaultColor) ||
                 (!blank && want.fg == kDefaultColor && cur.fg != kDefaultColor);
    if (reset) Reset();
    if (!blank) {
      uint8_t add = want.flags & ~st.sgr.flags;
      if (add & kBold) AddFlag(kBold, caps.bold);
      if (add & kBlink) AddFlag(kBlink, caps.blink);
      if (add & kReverse) AddFlag(kReverse, caps.rev);
      if (add & kUnderline) AddFlag(kUnderline, caps.smul);
      if (want.fg != st.sgr.fg && want.fg != kDefaultColor) SetForeground(want.fg);
    }
    if (want.bg != st.sgr.bg && want.bg != kDefaultColor) SetBackground(want.bg);
  }

  // Cost in bytes of SetStyle, without sending anything.
  size_t StyleCost(const CellStyle& want, bool blank) {
    if (StyleInForce(want, blank)) return 0;  // SetStyle sends nothing
    std::string kept;
    kept.swap(out);
    CellStyle sgr = st.sgr;
    bool known = st.sgrKnown;
    SetStyle(want, blank);
    size_t cost = out.size();
    out.swap(kept);
    st.sgr = sgr;
    st.sgrKnown = known;
    return cost;
  }

  // True when the cell can be drawn with the attributes in force.
  bool DrawableAsIs(const TermCell& c) const { return StyleInForce(c.style, IsPlainBlank(c)); }

  // --- cursor ---

  // A move's ways are weighed by their lengths, and only the one chosen is made into pieces.
  // Of ways as long as each other the first in the order below is taken.
  enum class Along : uint8_t { None, Hpa, Cr, Cuf1, Cuf, Cub1, Cub, CrCuf1, CrCuf };
  struct Step {
    Along way = Along::None;
    size_t length = 0;  // 0: no way (or none needed)
  };
  static void Keep(Step& best, Along way, size_t length) {
    if (length != 0 && length < best.length) best = Step{way, length};
  }

  // The cheapest way to move the cursor along its row, from one column to another.
  Step Horizontal(int from, int to) const {
    Step best;
    if (from == to) return best;
    best = Step{Along::Hpa, L(ParamCap::Hpa, to)};
    int d = to - from;
    if (to == 0) Keep(best, Along::Cr, caps.cr.size());
    if (d > 0 && d <= 4) Keep(best, Along::Cuf1, caps.cuf1.size() * static_cast<size_t>(d));
    if (d > 0) Keep(best, Along::Cuf, L(ParamCap::Cuf, d));
    if (d < 0 && d >= -4) Keep(best, Along::Cub1, caps.cub1.size() * static_cast<size_t>(-d));
    if (d < 0) Keep(best, Along::Cub, L(ParamCap::Cub, -d));
    if (d < 0 && to > 0 && to <= 4 && !caps.cr.empty() && !caps.cuf1.empty())
      Keep(best, Along::CrCuf1, caps.cr.size() + caps.cuf1.size() * static_cast<size_t>(to));
    if (d < 0 && to > 0 && !caps.cr.empty() && !caps.cuf.empty())
      Keep(best, Along::CrCuf, caps.cr.size() + L(ParamCap::Cuf, to));
    return best;
  }
  void AddHorizontal(Pieces& p, Along way, int from, int to) const {
    int d = to - from;
    switch (way) {
      case Along::None: break;
      case Along::Hpa: p.Add(S(ParamCap::Hpa, to)); break;
      case Along::Cr: p.Add(caps.cr); break;
      case Along::Cuf1: p.Add(caps.cuf1, d); break;
      case Along::Cuf: p.Add(S(ParamCap::Cuf, d)); break;
      case Along::Cub1: p.Add(caps.cub1, -d); break;
      case Along::Cub: p.Add(S(ParamCap::Cub, -d)); break;
      case Along::CrCuf1: p.Add(caps.cr).Add(caps.cuf1, to); break;
      case Along::CrCuf: p.Add(caps.cr).Add(S(ParamCap::Cuf, to)); break;
    }
  }

  // The cheapest sequence that moves the cursor to (row, column) from `from`: a full address,
  // home, or a vertical part (none on the same row, vpa, or one row down) and a horizontal one.
  Pieces MoveFrom(const CursorPlace& from, int row, int column) const {
    Pieces best;
    if (from.known && from.row == row && from.column == column) return best;
    enum class Way : uint8_t { Cup, Home, Across, Vpa, Cud1, CrCud1 };
    Way way = Way::Cup;
    Step along;
    int start = 0;
    size_t bestLength = L(ParamCap::Cup, row, column);
    if (row == 0 && column == 0 && !caps.home.empty() && caps.home.size() < bestLength) {
      way = Way::Home;
      bestLength = caps.home.size();
    }
    auto weigh = [&](Way vertical, size_t verticalLength, int startColumn) {
      if (verticalLength == 0 && row != from.row) return;
      Step h = Horizontal(startColumn, column);
      if (startColumn != column && h.length == 0) return;
      size_t length = verticalLength + h.length;
      if (length != 0 && length < bestLength) {
        way = vertical, along = h, start = startColumn;
        bestLength = length;
      }
    };
    if (from.known && row == from.row) {
      weigh(Way::Across, 0, from.column);
    } else if (from.known) {
      weigh(Way::Vpa, L(ParamCap::Vpa, row), from.column);
      // One row down, where a line feed cannot scroll: not on the region's bottom row.
      bool belowIsSafe = st.regionKnown && from.row != st.regionBottom && from.row < Rows() - 1;
      if (row == from.row + 1 && belowIsSafe && !caps.cud1.empty()) {
        weigh(Way::Cud1, caps.cud1.size(), from.column);
        if (!caps.cr.empty()) weigh(Way::CrCud1, caps.cr.size() + caps.cud1.size(), 0);
      }
    }
    switch (way) {
      case Way::Cup: return best.Add(S(ParamCap::Cup, row, column));
      case Way::Home: return best.Add(caps.home);
      case Way::Across: break;
      case Way::Vpa: best.Add(S(ParamCap::Vpa, row)); break;
      case Way::Cud1: best.Add(caps.cud1); break;
      case Way::CrCud1: best.Add(caps.cr).Add(caps.cud1); break;
    }
    AddHorizontal(best, along.way, start, column);
    return best;
  }
  Pieces MoveSequence(int row, int column) const {
    return MoveFrom(CursorPlace{st.cursorRow, st.cursorColumn, st.cursorKnown}, row, column);
  }

  // The bytes that redraw the unchanged cells from the cursor up to `column` of its row,
  // when that is possible with the attributes in force; 0 otherwise.
  size_t RedrawLength(const Grid& want, int row, int column) const {
    if (!st.cursorKnown || st.cursorRow != row || st.cursorColumn >= column) return 0;
    size_t length = 0;
    for (int c = st.cursorColumn; c < column; ++c) {
      const TermCell& cell = want.At(row, c);
      if (!SameLook(cell, st.front.At(row, c)) || !DrawableAsIs(cell)) return 0;
      length += glyphs[cell.glyph].length;
    }
    return length;
  }
  void Redraw(const Grid& want, int row, int column) {
    for (int c = st.cursorColumn; c < column; ++c) {
      const Glyph& g = glyphs[want.At(row, c).glyph];
      out.append(g.bytes, g.length);
    }
  }

  // Moves the cursor; along a row of `want`, by redrawing the cells on the way when that is
  // no dearer.
  void MoveTo(const Grid* want, int row, int column) {
    if (st.cursorKnown && st.cursorRow == row && st.cursorColumn == column) return;  // the common case
    size_t redraw = want != nullptr ? RedrawLength(*want, row, column) : 0;
    // A move is empty only when cup gives nothing, and else takes a byte or more: a redraw of
    // one byte, the blank between two words, needs no weighing.
    if (redraw == 1 && L(ParamCap::Cup, row, column) != 0) {
      Redraw(*want, row, column);
    } else {
      Pieces move = MoveSequence(row, column);
      if (redraw > 0 && !move.Empty() && redraw <= move.Length())
        Redraw(*want, row, column);
      else
        move.AppendTo(out);
    }
    st.cursorRow = row;
    st.cursorColumn = column;
    st.cursorKnown = true;
  }

  // --- cells ---

  void PutGlyph(uint8_t glyph) {
    const Glyph& g = glyphs[glyph];
    out.append(g.bytes, g.length);
    if (++st.cursorColumn >= Columns()) st.cursorKnown = false;  // a wrap may be pending
  }

  // Writing the bottom right cell scrolls a terminal that wraps at once (am without xenl),
  // unless its automatic margins can be switched off.
  bool WriteScrolls(int row, int column) const {
    return row == Rows() - 1 && column == Columns() - 1 && caps.autoMargins && !caps.lateWrap;
  }
  bool Drawable(int row, int column) const {
    return !WriteScrolls(row, column) || (!caps.rmam.empty() && !caps.smam.empty());
  }

  // Draws one cell at the cursor's place (row, column).
  void DrawCell(const TermCell& cell, int row, int column) {
    bool wouldScroll = WriteScrolls(row, column);
    SetStyle(cell.style, IsPlainBlank(cell));
    if (wouldScroll) out += caps.rmam;
    PutGlyph(cell.glyph);
    if (wouldScroll) out += caps.smam;
    st.front.At(row, column) = cell;
  }

  void EraseRest(int row, int column, uint8_t bg) {
    SetStyle(CellStyle{kDefaultColor, bg, 0}, true);
    out += caps.el;
    FillCells(st.front.Row(row) + column, static_cast<size_t>(Columns() - column), BlankCell(st.sgr.bg));
  }

  // True when neither EraseRun nor RepeatRun can take a run from a cell: not a blank where
  // blanks are repeated; else no ech, not a plain blank, or a background an erase cannot give.
  bool NoEraseRunAt(const TermCell& c) const {
    if (RepeatsBlanks()) return c.glyph != ' ';
    return caps.ech.empty() || !IsPlainBlank(c) || (!caps.bce && c.style.bg != kDefaultColor);
  }

  // Without bce an erase gives the default background only, so a run of blanks of any other
  // background would be written blank by blank; rep writes it as one blank repeated with the
  // attributes in force. Terminals with bce erase instead.
  bool RepeatsBlanks() const { return !caps.bce && !caps.rep.empty(); }

  // Draws the changed cells of one row. Erase to the end of the row fills with the current
  // background with bce, else with the default one: it can draw the rest of the row from
  // any column where the row is plain blanks of one background up to its end.
  void DiffRow(const Grid& want, int row) {
    int columns = Columns();
    const TermCell* w = &want.At(row, 0);
    TermCell* f = &st.front.At(row, 0);
    uint8_t restBg = w[columns - 1].style.bg;
    uint32_t restLook = BlankLook(restBg);
    // The row's last cells that are wanted and shown as plain blanks of its last cell's
    // background look the same; from `blanks` on the wanted cells are such blanks.
    int last = columns - 1;
    const uint64_t pairMask = Twice(kBlankLookMask), pairLook = Twice(restLook);
    while (last >= 1 && (PairBits(w + last - 1) & pairMask) == pairLook &&
           (PairBits(f + last - 1) & pairMask) == pairLook)
      last -= 2;
    while (last >= 0 && (Bits(w[last]) & kBlankLookMask) == restLook && (Bits(f[last]) & kBlankLookMask) == restLook)
      --last;
    int blanks = last + 1;
    while (last >= 0 && SameLook(w[last], f[last])) --last;
    if (last < 0) return;
    WillWrite(row);
    int rest = columns;  // from here on the row can be erased to its end
    if (!caps.el.empty() && (caps.bce || restBg == kDefaultColor)) {
      rest = blanks;
      while (rest > 0 && (Bits(w[rest - 1]) & kBlankLookMask) == restLook) --rest;
    }
    int undrawable = Drawable(row, columns - 1) ? columns : columns - 1;
    int scrolls = WriteScrolls(row, columns - 1) ? columns - 1 : columns;  // the cell whose write scrolls
    for (int c = 0; c <= last; ++c) {
      while (c < last && SamePair(w + c, f + c)) c += 2;  // cells that look the same, passed over
      if (c > last) break;
      if (SameLook(w[c], f[c]) || c == undrawable) continue;
      if (c >= rest) {
        size_t eraseCost = StyleCost(CellStyle{kDefaultColor, restBg, 0}, true) + caps.el.size();
        if (eraseCost < static_cast<size_t>(last - c + 1)) {
          MoveTo(&want, row, c);
          EraseRest(row, c, restBg);
          return;
        }
      }
      MoveTo(&want, row, c);
      if (int erased = EraseRun(want, row, c, last)) {
        c += erased - 1;
        continue;
      }
      if (int repeated = RepeatRun(want, row, c, std::min({last, rest - 1, scrolls - 1, undrawable - 1}))) {
        c += repeated - 1;
        continue;
      }
      DrawCell(w[c], row, c);
      // The changed cells right after it that are drawn as they are where the cursor now
      // stands (no erase, no move, no change of attributes) go out as one piece.
      // So does a lone unchanged cell between two such runs, which the move to the next run
      // would redraw anyway: the words of a line drawn over a blank row.
      int from = c + 1, to = from;
      if (gRunsOneByOne) {
        while (to <= last && to < rest && to < scrolls && to < undrawable && st.cursorKnown && st.cursorColumn == to &&
               !SameLook(w[to], f[to]) && NoEraseRunAt(w[to]) && DrawableAsIs(w[to])) {
          ++to;
          ++st.cursorColumn;
        }
        if (to == from) continue;
        if (st.cursorColumn >= columns) st.cursorKnown = false;  // a wrap may be pending
        AppendGlyphs(w + from, to - from);
        std::copy(w + from, w + to, f + from);
        c = to - 1;
        continue;
      }
      if (!st.cursorKnown || st.cursorColumn != from) continue;
      int end = std::min({last + 1, rest, scrolls, undrawable});
      while (to < end) {
        const TermCell& cell = w[to];
        if (cell.glyph != ' ' && cell.glyph != kUnknownGlyph && Bits(cell) != Bits(f[to]) && st.sgrKnown &&
            cell.style == st.sgr) {
          f[to++] = cell;  // a character in the attributes in force: the common case
        } else if (!SameLook(cell, f[to])) {
          if (!NoEraseRunAt(cell) || !DrawableAsIs(cell)) break;
          f[to++] = cell;
        } else {
          // Redrawn as a move to the next cell would redraw it, when that one joins the run.
          if (to + 1 >= end || !DrawableAsIs(cell) || glyphs[cell.glyph].length != 1 ||
              L(ParamCap::Cup, row, to + 1) == 0)
            break;
          const TermCell& next = w[to + 1];
          if (next.glyph == ' ' || next.glyph == kUnknownGlyph || Bits(next) == Bits(f[to + 1]) ||
              !(next.style == st.sgr))
            break;
          f[to + 1] = next;
          to += 2;
        }
      }
      if (to == from) continue;
      st.cursorColumn = to;
      if (st.cursorColumn >= columns) st.cursorKnown = false;  // a wrap may be pending
      AppendGlyphs(w + from, to - from);
      c = to - 1;
    }
  }

  // The glyphs of n cells, gathered before they are appended.
  void AppendGlyphs(const TermCell* cells, int n) {
    char buffer[256];
    size_t used = 0;
    for (int i = 0; i < n; ++i) {
      const Glyph& g = glyphs[cells[i].glyph];
      if (used + sizeof g.bytes > sizeof buffer) {
        out.append(buffer, used);
        used = 0;
      }
      std::memcpy(buffer + used, g.bytes, sizeof g.bytes);
      used += g.length;
    }
    out.append(buffer, used);
  }

  // Erases a run of wanted blanks from the cursor's cell (row, column) with ech when that
  // is cheaper than writing them and moving on; returns the cells erased, or 0.
  int EraseRun(const Grid& want, int row, int column, int last) {
    if (caps.ech.empty()) return 0;
    const TermCell& first = want.At(row, column);
    uint8_t bg = first.style.bg;
    if (!IsPlainBlank(first) || (!caps.bce && bg != kDefaultColor)) return 0;
    int end = column, lastChanged = column;
    while (end + 1 <= last && IsPlainBlank(want.At(row, end + 1)) && want.At(row, end + 1).style.bg == bg) {
      ++end;
      if (!SameLook(want.At(row, end), st.front.At(row, end))) lastChanged = end;
    }
    int count = lastChanged - column + 1;
    const std::string& erase = S(ParamCap::Ech, count);
    constexpr int kMoveAfter = 5;  // writing the blanks would have moved the cursor past them
    if (static_cast<size_t>(count) < StyleCost(CellStyle{kDefaultColor, bg, 0}, true) + erase.size() + kMoveAfter)
      return 0;
    SetStyle(CellStyle{kDefaultColor, bg, 0}, true);
    out += erase;
    for (int c = column; c < column + count; ++c) st.front.At(row, c) = BlankCell(st.sgr.bg);
    return count;
  }

  // Writes a run of wanted blanks that look alike from the cursor's cell (row, column), up to
  // the cell `end` at most, as rep where blanks are repeated and that is fewer bytes than the
  // blanks; returns the cells written, or 0. The cursor moves past them as with writing. Plain
  // blanks are alike in one background; a blank in reverse or underlined in its whole style.
  int RepeatRun(const Grid& want, int row, int column, int end) {
    if (!RepeatsBlanks() || !st.cursorKnown) return 0;
    const TermCell& first = want.At(row, column);
    if (first.glyph != ' ') return 0;
    bool plain = IsPlainBlank(first);
    auto alike = [&](const TermCell& c) {
      return plain ? IsPlainBlank(c) && c.style.bg == first.style.bg : Bits(c) == Bits(first);
    };
    int to = column, lastChanged = column;
    while (to + 1 <= end && alike(want.At(row, to + 1))) {
      ++to;
      if (!SameLook(want.At(row, to), st.front.At(row, to))) lastChanged = to;
    }
    int count = lastChanged - column + 1;
    const std::string& repeat = S(ParamCap::Rep, count);
    if (repeat.empty() || repeat.size() >= static_cast<size_t>(count)) return 0;
    SetStyle(plain ? CellStyle{kDefaultColor, first.style.bg, 0} : first.style, plain);
    out += repeat;
    TermCell written = plain ? BlankCell(st.sgr.bg) : first;
    for (int c = column; c < column + count; ++c) st.front.At(row, c) = written;
    st.cursorColumn += count;
    if (st.cursorColumn >= Columns()) st.cursorKnown = false;  // a wrap may be pending
    return count;
  }

  // --- clearing ---

  // True when the terminal does not show more than three quarters of the frame's cells as
  // wanted. Rows known to be the same count none (the bottom row is counted: its last cell
  // may never be written). Nothing is compared when the rows to compare have too few cells,
  // and the count stops once it is over.
  bool MostCellsChange(const Frame& frame) const {
    const Grid& want = frame.grid;
    int most = static_cast<int>(want.cells.size()) * 3 / 4;
    const int* origins = Origins(frame);
    auto compared = [&](int r) { return r == want.rows - 1 || !KnownSame(origins, r); };
    if (want.columns <= 0) return false;
    // Too few when more rows are known the same than leave most / columns + 1 to compare.
    int skipped = 0, skippable = want.rows - (most / want.columns + 1);
    for (int r = 0; r < want.rows; ++r)
      if (!compared(r) && ++skipped > skippable) return false;
    if (skippable < 0) return false;
    int changed = 0;
    for (int r = 0; r < want.rows && changed <= most; ++r) {
      if (!compared(r)) continue;
      changed += ChangedCells(&want.At(r, 0), st.front.Row(r), want.columns);
    }
    return changed > most;
  }

  // False when ClearIfWorthIt surely leaves the terminal as it is.
  bool ClearMayCome(const Frame& frame) const {
    if (!st.frontKnown) return true;
    if (caps.clear.empty()) return false;
    return MostCellsChange(frame);
  }

  // Clears the screen in the background that most wanted blanks have, when the terminal's
  // content is unknown or most of it changes.

  void ClearIfWorthIt(const Frame& frame) {
    const Grid& want = frame.grid;
    if (caps.clear.empty()) {
      if (!st.frontKnown) FillCells(st.front.cells.data(), st.front.cells.size(), TermCell{kUnknownGlyph, {}});
      st.frontKnown = true;
      return;
    }
    int total = static_cast<int>(want.cells.size());
    if (st.frontKnown && !MostCellsChange(frame)) return;
    int counts[17] = {};
    for (const TermCell& c : want.cells)
      if (IsPlainBlank(c)) ++counts[c.style.bg == kDefaultColor ? 16 : c.style.bg & 15];
    int best = 16;
    if (caps.bce)
      for (int i = 0; i < 16; ++i)
        if (counts[i] > counts[best]) best = i;
    bool worth = !st.frontKnown || counts[best] > total / 2;
    if (!worth) return;
    uint8_t bg = best == 16 ? kDefaultColor : static_cast<uint8_t>(best);
    SetStyle(CellStyle{kDefaultColor, bg, 0}, true);
    out += caps.clear;
    FillCells(st.front.cells.data(), st.front.cells.size(), BlankCell(st.sgr.bg));
    std::fill(st.rowSource.begin(), st.rowSource.end(), -1);
    st.frontKnown = true;
    st.cursorRow = st.cursorColumn = 0;
    st.cursorKnown = true;
  }

  // --- scrolls ---

  void SetRegion(int top, int bottom) {
    if (st.regionKnown && st.regionTop == top && st.regionBottom == bottom) return;
    out += S(ParamCap::Csr, top, bottom);
    st.regionTop = top;
    st.regionBottom = bottom;
    st.regionKnown = true;
    st.cursorKnown = false;  // setting the region homes the cursor
  }

  // What a terminal scroll puts into the freed rows with the attributes in force.
  TermCell FreedCell() const { return BlankCell(caps.bce ? st.sgr.bg : kDefaultColor); }

  // Before a scroll: the attributes that make the freed rows the wanted fill, as far as an
  // erase can (a background colour with bce, the default background without).
  void PrepareFill(uint8_t fillAttr) {
    bool hidden;
    CellStyle fill = StyleOfAttribute(fillAttr, options.mode, hidden);
    if (caps.bce && (fill.flags & kVisibleOnBlank) == 0) {
      SetStyle(CellStyle{kDefaultColor, fill.bg, 0}, true);
    } else {
      SetStyle(CellStyle{kDefaultColor, kDefaultColor, 0}, true);
    }
  }

  // One way to scroll: the bytes, the row the cursor must be on, and whether the cursor's
  // column may stay (index and reverse index keep it; line insert and delete may not).
  struct ScrollWay {
    Pieces bytes;
    int row;
    bool keepsColumn;
  };

  // The scroll by n rows as the capability `many` with n, or `one` n times.
  Pieces Times(const std::string& one, const std::string& many, ParamCap which, int n) const {
    if (!many.empty() && n > 1) return Pieces().Add(S(which, n));
    return one.empty() ? Pieces() : Pieces().Add(one, n);
  }

  // The bytes of the move from where the way leaves the cursor to the start of row `freed`.
  size_t MoveAfter(const ScrollWay& way, int column, int freed) const {
    return MoveFrom(CursorPlace{way.row, column, way.keepsColumn}, freed, 0).Length();
  }

  // Replays one scroll on the terminal and on the front buffer.
  void Scroll(int top, int bottom, int lines, uint8_t fillAttr) {
    bool fullScreen = top == 0 && bottom == Rows() - 1;
    if (caps.csr.empty() && !fullScreen) return;
    int n = lines > 0 ? lines : -lines;
    ScrollWay ways[2] = {
        lines > 0 ? ScrollWay{Times(caps.ind, caps.indn, ParamCap::Indn, n), bottom, true}
                  : ScrollWay{Times(caps.ri, caps.rin, ParamCap::Rin, n), top, true},
        lines > 0 ? ScrollWay{Times(caps.dl1, caps.dl, ParamCap::Dl, n), top, false}
                  : ScrollWay{Times(caps.il1, caps.il, ParamCap::Il, n), top, false},
    };
    if (!caps.csr.empty()) SetRegion(top, bottom);
    PrepareFill(fillAttr);
    const ScrollWay* best = nullptr;
    size_t bestCost = 0;
    // Each way costs its move, its bytes, and the move on to the first freed row, where the
    // drawing goes on: a way that loses the cursor pays a full move there.
    int freed = lines > 0 ? bottom - n + 1 : top;
    Pieces bestMove;  // the move to the chosen way's place, as MoveTo would make it
    int bestColumn = 0;
    for (const ScrollWay& way : ways) {
      if (way.bytes.Empty()) continue;
      int column = way.keepsColumn && st.cursorKnown ? st.cursorColumn : 0;
      Pieces move = MoveSequence(way.row, column);
      size_t cost = move.Length() + way.bytes.Length();
      if (best != nullptr && cost >= bestCost) continue;  // the move on can only add to it
      cost += MoveAfter(way, column, freed);
      if (best == nullptr || cost < bestCost) {
        best = &way;
        bestCost = cost;
        bestMove = move;
        bestColumn = column;
      }
    }
    if (best == nullptr) return;
    bestMove.AppendTo(out);  // empty when the cursor is there
    st.cursorRow = best->row;
    st.cursorColumn = bestColumn;
    st.cursorKnown = true;
    best->bytes.AppendTo(out);
    if (!best->keepsColumn) st.cursorKnown = false;
    ScrollFront(top, bottom, lines, FreedCell());
    ScrollSources(top, bottom, lines);
  }

  // The front follows a terminal scroll: the slots of the rows that stay move with them, and
  // those of the rows scrolled out become the freed rows, filled.
  void ScrollFront(int top, int bottom, int lines, const TermCell& fill) {
    int height = bottom - top + 1, n = std::min(lines > 0 ? lines : -lines, height);
    int* slots = st.front.slot.data() + top;
    std::rotate(slots, slots + (lines > 0 ? n : height - n), slots + height);
    int freed = lines > 0 ? bottom - n + 1 : top;
    for (int r = freed; r < freed + n; ++r) {
      WillWrite(r);
      FillCells(st.front.Row(r), static_cast<size_t>(Columns()), fill);
    }
  }

  // The row sources follow a terminal scroll. A row that leaves the bottom row may carry a
  // stale last cell when that cell cannot be written: it is not known any more.
  void ScrollSources(int top, int bottom, int lines) {
    ScrollRows(st.rowSource, 1, top, bottom, lines, -1);
    int last = Rows() - 1, leftLast = last - lines;
    if (!Drawable(last, Columns() - 1) && last >= top && last <= bottom && leftLast >= top && leftLast <= bottom)
      st.rowSource[static_cast<size_t>(leftLast)] = -1;
  }

  // The frame's row origins, null when it has none; for loops over the rows.
  static const int* Origins(const Frame& frame) {
    return frame.origin.size() == static_cast<size_t>(frame.grid.rows) ? frame.origin.data() : nullptr;
  }
  bool KnownSame(const int* origins, int row) const {
    return origins != nullptr && origins[row] >= 0 && st.rowSource[static_cast<size_t>(row)] == origins[row];
  }

  bool Replayable(const pc::ScrollHint& h) const {
    int height = h.bottom - h.top + 1;
    int n = h.lines > 0 ? h.lines : -h.lines;
    return h.left == 0 && h.right == kPcColumns - 1 && h.top <= h.bottom && n < height && n > 0 && h.bottom < Rows() &&
           Columns() >= kPcColumns;
  }

  // Draws what differs from the frame and places the cursor. Stops once the output is over
  // `budget` bytes (a trial that has already lost).
  void Finish(const Frame& frame, size_t budget = SIZE_MAX) {
    const int* origins = Origins(frame);
    for (int r = 0; r < frame.grid.rows; ++r) {
      if (!KnownSame(origins, r)) DiffRow(frame.grid, r);
      if (out.size() > budget) return;
    }
    PlaceCursor(frame);
  }

  // True when the difference alone would have to write more than `enough` characters (not
  // blanks, which an erase may give): each costs a byte or more. Counted row by row until
  // there are more, each row up to the end of its content when that is known.
  // The terminal is the one before a scroll trial: its rows and row sources are the trial's.
  bool MoreToWriteThan(const Frame& frame, size_t enough, const ScrollTrial& t) const {
    bool endsKnown = frame.contentEnd.size() == static_cast<size_t>(frame.grid.rows);
    const int* origins = Origins(frame);
    size_t n = 0;
    int columns = frame.grid.columns;
    for (int r = 0; r < frame.grid.rows; ++r) {
      if (origins != nullptr && origins[r] >= 0 && t.other.rowSource[static_cast<size_t>(r)] == origins[r]) continue;
      int end = endsKnown ? std::min(frame.contentEnd[static_cast<size_t>(r)], columns) : columns;
      int undrawable = Drawable(r, Columns() - 1) ? -1 : Columns() - 1;  // the one cell that may be
      const TermCell* want = frame.grid.Row(r);
      const TermCell* shown = t.RowBefore(st.front, r);
      // A cell to write is no plain blank, so it looks the same only as the same known cell.
      n += static_cast<size_t>(CharactersToWrite(want, shown, end));
      if (undrawable >= 0 && undrawable < end)
        n -= static_cast<size_t>(CharactersToWrite(want + undrawable, shown + undrawable, 1));
      if (n > enough) return true;
    }
    return false;
  }

  // A scroll tried on the state itself, with the rest of the frame drawn after it: the trial
  // keeps the rows it overwrites (in the slots they have) and the rest of the state as it was,
  // so that Exchange turns the state back, and again to the trial's. The memory is kept from
  // one presentation to the next.
  struct ScrollTrial {
    TerminalState other;  // without its front: the state before the trial, or after it
    std::vector<int> slots;
    std::vector<int> written;     // the slots the trial wrote into
    std::vector<TermCell> saved;  // their cells, a row each, before the trial or after it
    std::string out;
    bool whole = false;  // no clear could come between the scroll and the rest of the frame

    // Row `row` of the front before the trial, while the front is the trial's.
    const TermCell* RowBefore(const FrontGrid& front, int row) const {
      int slot = slots[static_cast<size_t>(row)];
      for (size_t i = 0; i < written.size(); ++i)
        if (written[i] == slot) return &saved[i * static_cast<size_t>(front.columns)];
      return &front.cells[static_cast<size_t>(slot) * static_cast<size_t>(front.columns)];
    }

    void Keep(const FrontGrid& front, int row) {
      int slot = front.slot[static_cast<size_t>(row)];
      if (std::find(written.begin(), written.end(), slot) != written.end()) return;
      if (saved.size() < front.cells.size()) saved.resize(front.cells.size());  // room for every row
      std::memcpy(static_cast<void*>(&saved[written.size() * static_cast<size_t>(front.columns)]), front.Row(row),
                  sizeof(TermCell) * static_cast<size_t>(front.columns));
      written.push_back(slot);
    }
  };
  static ScrollTrial& Trial() {
    static ScrollTrial trial;
    return trial;
  }

  // Before a trial writes into a row: its cells as they were are kept, once.
  void WillWrite(int row) {
    if (journal != nullptr) journal->Keep(st.front, row);
  }

  // Swaps the state and the trial's other one: the rows the trial wrote, the slots, and the
  // rest. Twice changes nothing.
  void Exchange(ScrollTrial& t) {
    auto row = sizeof(TermCell) * static_cast<size_t>(Columns());
    for (size_t i = 0; i < t.written.size(); ++i) {
      unsigned char between[1024];  // raw bytes: cells would be made blank first
      void* kept = &t.saved[i * static_cast<size_t>(Columns())];
      void* shown = &st.front.cells[static_cast<size_t>(t.written[i]) * static_cast<size_t>(Columns())];
      for (size_t done = 0; done < row; done += sizeof between) {
        size_t n = std::min(sizeof between, row - done);
        std::memcpy(static_cast<void*>(between), static_cast<char*>(kept) + done, n);
        std::memcpy(static_cast<char*>(kept) + done, static_cast<char*>(shown) + done, n);
        std::memcpy(static_cast<char*>(shown) + done, static_cast<void*>(between), n);
      }
    }
    st.front.slot.swap(t.slots);
    SwapAllButFront(st, t.other);
  }

  // Every field of TerminalState but its front.
  static void SwapAllButFront(TerminalState& a, TerminalState& b) {
    std::swap(a.frontKnown, b.frontKnown);
    std::swap(a.sgr, b.sgr);
    std::swap(a.sgrKnown, b.sgrKnown);
    std::swap(a.cursorRow, b.cursorRow);
    std::swap(a.cursorColumn, b.cursorColumn);
    std::swap(a.cursorKnown, b.cursorKnown);
    std::swap(a.regionTop, b.regionTop);
    std::swap(a.regionBottom, b.regionBottom);
    std::swap(a.regionKnown, b.regionKnown);
    std::swap(a.cursorVisible, b.cursorVisible);
    std::swap(a.cursorVisibleKnown, b.cursorVisibleKnown);
    a.rowSource.swap(b.rowSource);
    a.strings.swap(b.strings);
  }

  // True when the scroll and the difference after it cost fewer bytes than the difference
  // alone (a page of near-identical lines may be cheaper to patch than to scroll). The state
  // is left the trial's; Exchange gives the one before.
  bool ScrollPays(const Frame& frame, const pc::ScrollHint& h) {
    ScrollTrial& t = Trial();
    FrontGrid front = std::move(st.front);
    t.other = st;  // the rest of the state
    st.front = std::move(front);
    t.slots = st.front.slot;
    t.written.clear();  // `saved` keeps its room
    t.out.clear();
    Painter b{caps, options, st, t.out};
    b.journal = &t;
    b.Scroll(h.top, h.bottom, h.lines, h.fill);
    t.whole = !b.ClearMayCome(frame);
    b.Finish(frame);
    // The difference alone only needs to be followed until it costs more; it costs at least
    // a byte for each character it must write.
    if (MoreToWriteThan(frame, t.out.size(), t)) return true;
    static TerminalState plain;
    static std::string plainOut;
    Exchange(t);
    plain = st;
    Exchange(t);
    plainOut.clear();
    Painter a{caps, options, plain, plainOut};
    a.Finish(frame, t.out.size());
    return t.out.size() < plainOut.size();
  }

  // Replays the scrolls that pay. True when the last of them was tried with everything that
  // follows it in this presentation, which then is the trial's: the frame is drawn.
  bool ReplayHints(const Frame& want, const pc::ScrollHint* hints, int count) {
    for (int i = 0; i < count;) {
      pc::ScrollHint h = hints[i++];
      // Consecutive scrolls of one region in one direction become one.
      while (i < count && hints[i].top == h.top && hints[i].bottom == h.bottom && hints[i].left == h.left &&
             hints[i].right == h.right && hints[i].fill == h.fill && (hints[i].lines > 0) == (h.lines > 0) &&
             h.lines + hints[i].lines > -128 && h.lines + hints[i].lines < 128) {
        h.lines = static_cast<int8_t>(h.lines + hints[i++].lines);
      }
      if (!Replayable(h)) continue;
      bool pays = ScrollPays(want, h);
      if (pays && i == count && Trial().whole) {  // the trial's state and bytes are the frame's
        out += Trial().out;
        return true;
      }
      Exchange(Trial());  // the state before the trial
      if (pays) Scroll(h.top, h.bottom, h.lines, h.fill);
    }
    return false;
  }

  // --- cursor visibility ---

  void PlaceCursor(const Frame& frame) {
    if (frame.cursorVisible) {
      MoveTo(nullptr, frame.cursorRow, frame.cursorColumn);
      if (!st.cursorVisibleKnown || !st.cursorVisible) out += caps.cnorm;
    } else if (!st.cursorVisibleKnown || st.cursorVisible) {
      out += caps.civis;
    }
    st.cursorVisible = frame.cursorVisible;
    st.cursorVisibleKnown = true;
  }
};

}  // namespace

namespace {

// The terminal's filled-in strings, made anew for another terminal or size.
void KeepStrings(const Capabilities& caps, TerminalState& state) {
  if (state.strings == nullptr || !state.strings->For(caps, state.front.rows, state.front.columns))
    state.strings = std::make_shared<TermStrings>(caps, state.front.rows, state.front.columns);
}

}  // namespace

void ResetTerminalState(TerminalState& state, int rows, int columns) {
  state = TerminalState{};  // the strings too: they are made again for the terminal as it is now
  state.front.rows = rows;
  state.front.columns = columns;
  AssignCells(state.front.cells, static_cast<size_t>(rows) * columns, TermCell{kUnknownGlyph, {}});
  state.front.slot.resize(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) state.front.slot[static_cast<size_t>(r)] = r;
  state.rowSource.assign(static_cast<size_t>(rows), -1);
}

void Present(const Capabilities& caps, const PresentOptions& options, const Frame& frame, const pc::ScrollHint* hints,
             int hintCount, TerminalState& state, std::string& out) {
  Painter p{caps, options, state, out};
  if (state.front.rows != frame.grid.rows || state.front.columns != frame.grid.columns)
    ResetTerminalState(state, frame.grid.rows, frame.grid.columns);
  KeepStrings(caps, state);
  bool drawn = state.frontKnown && p.ReplayHints(frame, hints, hintCount);
  if (!drawn) {
    // A screen of unknown content may also have a scroll region left over: the full screen.
    if (!state.frontKnown && !state.regionKnown && !caps.csr.empty()) p.SetRegion(0, frame.grid.rows - 1);
    p.ClearIfWorthIt(frame);
    p.Finish(frame);
  }
  for (int r = 0; r < frame.grid.rows; ++r) state.rowSource[static_cast<size_t>(r)] = r;  // the frame is shown
}

void AppendModeReset(const Capabilities& caps, TerminalState& state, std::string& out) {
  KeepStrings(caps, state);
  Painter p{caps, PresentOptions{}, state, out};
  if (!state.sgrKnown || state.sgr != CellStyle{}) p.Reset();
  if (!caps.csr.empty() && state.front.rows > 0 &&
      (!state.regionKnown || state.regionTop != 0 || state.regionBottom != state.front.rows - 1)) {
    p.SetRegion(0, state.front.rows - 1);
  }
  if (!state.cursorVisibleKnown || !state.cursorVisible) out += caps.cnorm;
  state.cursorVisible = true;
  state.cursorVisibleKnown = true;
}

}  // namespace terminal
