// The fold of one line at a time: find the break, close the open runs, start the
// continuation with the indentation and the runs reopened, and record how places move.
// Each part is found from where the last one ended, with the columns of the line's pieces
// summed once: whether the rest fits is a subtraction, how far a row reaches a search of the
// sums, the break a look back from there over the word it ends in, and each part's pieces
// one range copied and moved. A long line folds in time proportional to its length.
#include "tools/tavrin/wrap.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace tavrin {
namespace {

constexpr uint8_t kRunOn[3] = {kUnderlineOn, kBoldOn, kItalicOn};
constexpr uint8_t kRunOff[3] = {kUnderlineOff, kBoldOff, kItalicOff};
constexpr int kOnLength = 3;   // "{b}" in the text as written
constexpr int kOffLength = 4;  // "{/b}"

bool IsBreak(const Piece& p) { return IsBlankPiece(p) && !p.noBreak; }

bool OpensRun(const Piece& p) {
  bool opens = false;
  return !p.synthetic && StyleRun(p, opens) >= 0 && opens;
}

// The piece at `column` of its line; the line is the part's own.
Piece Placed(Piece p, int column) {
  p.column = column;
  return p;
}

Piece SyntheticStyle(uint8_t code) {
  Piece p;
  p.kind = Piece::Style;
  p.byte = code;
  p.synthetic = true;
  return p;
}

class Folder {
 public:
  Folder(int width, FoldState& state, const std::function<void(const PieceLine&, int)>& emit,
         const std::function<void(const FoldSegment&)>* segment)
      : width_(width), open_(state.open), number_(state.nextLine), emit_(emit), segment_(segment) {}

  // The parts of one line, the next part's number left in `number_`.
  void FoldLine(const PieceLine& line) {
    const std::vector<Piece>& pieces = line.pieces;
    const size_t n = pieces.size();
    int number = number_;
    Segment({INT_MIN, number, 0});
    if (!line.continues) {
      // A line that fits is its own one part, its pieces where they are: handed on as it is.
      bool styled = false;
      if (line.plain ? n <= static_cast<size_t>(width_) : FitsAsItIs(pieces, styled)) {
        if (styled) Track(pieces, 0, n);
        emit_(line, number);
        number_ = number + 1;
        return;
      }
    }
    Measure(line);

    // The indentation, kept for the continuations when it leaves half the row or more.
    size_t indent = 0;
    int indentWidth = 0;
    while (indent < n && IsBlankPiece(pieces[indent]) && indentWidth * 2 <= width_)
      indentWidth += PieceWidth(pieces[indent++]);
    if (indentWidth * 2 > width_) indent = 0, indentWidth = 0;
    prefix_.clear();
    for (size_t i = 0; i < indent; ++i) {
      prefix_.push_back(Placed(pieces[i], static_cast<int>(i) + 1));
      prefix_.back().noBreak = false;
    }

    // The rest of the line: pieces [from, n), after the prefix on every part but the first,
    // moved by `shift`; `room` the columns its own pieces may take on the row.
    size_t from = 0;
    int room = width_, shift = 0;
    bool first = true;
    while (Columns(from, n) > room) {
      size_t reach = Reach(from, room);  // the pieces [from, reach) fit the row
      // The break: the last blank that fits and follows some text of the rest; the blanks the
      // rest starts with are no text (a row and one of them at most are passed).
      size_t text = from;
      for (int blanks = 0; text < n && IsBlankPiece(pieces[text]) && blanks <= width_; ++text)
        blanks += PieceWidth(pieces[text]);
      size_t head = n, tail = n;
      for (size_t i = std::min(reach, n - 1); i > text; --i) {
        if (!IsBreak(pieces[i])) continue;
        for (head = i; head - 1 > text && IsBreak(pieces[head - 1]);) --head;
        for (tail = i; tail < n && IsBreak(pieces[tail]);) ++tail;
        break;
      }
      if (head == n) {  // no blank: a cut at the row's end, where a run opens on the line that shows it
        head = reach;
        while (head > from + 1 && OpensRun(pieces[head - 1])) --head;
        if (head <= from) head = from + 1;  // every part takes a piece at least
        tail = head;
      }
      if (Columns(tail, n) == 0) {  // nothing shows after the break: the line ends without its blanks
        EmitPart(line, first, from, head, tail, shift, number, false, line.endColumn + shift);
        number_ = number + 1;
        return;
      }
      EmitPart(line, first, from, head, n, shift, number, true, pieces[head].column + shift);
      // What follows on a line of its own: the indentation, the runs open at the break opened
      // again, then the rest with its columns moved to follow them.
      prefix_.resize(indent);
      int column = static_cast<int>(indent) + 1;
      for (int run = 0; run < 3; ++run) {
        if (!open_[run]) continue;
        prefix_.push_back(Placed(SyntheticStyle(kRunOn[run]), column));
        column += kOnLength;
      }
      from = tail;
      room = width_ - indentWidth;
      shift = column - pieces[from].column;
      first = false;
      ++number;
      Segment({pieces[from].column, number, shift});
    }
    EmitPart(line, first, from, n, n, shift, number, false, line.endColumn + shift);
    number_ = number + 1;
  }

 private:
  void Segment(const FoldSegment& s) const {
    if (segment_ != nullptr) (*segment_)(s);
  }

  // Whether a whole line fits the row; `styled`: whether a piece before the answer may be a
  // style code, for Track. Plain characters, the most of a text, cost a test each.
  bool FitsAsItIs(const std::vector<Piece>& pieces, bool& styled) const {
    int width = 0;
    for (const Piece& p : pieces) {
      if (p.kind == Piece::Char && p.byte >= 0x20) {
        if (++width > width_) return false;
        continue;
      }
      styled = styled || p.kind == Piece::Style || p.kind == Piece::RawByte;
      if ((width += PieceWidth(p)) > width_) return false;
    }
    return true;
  }

  // The columns before each piece of a line that folds, and where its style codes may stand;
  // a plain line's columns are its pieces' places and need no table.
  void Measure(const PieceLine& line) {
    plain_ = line.plain;
    count_ = line.pieces.size();
    styles_.clear();
    nextStyle_ = 0;
    if (plain_) return;
    before_.resize(line.pieces.size() + 1);
    int width = 0;
    for (size_t i = 0; i < line.pieces.size(); ++i) {
      const Piece& p = line.pieces[i];
      before_[i] = width;
      width += PieceWidth(p);
      if (p.kind == Piece::Style || p.kind == Piece::RawByte) styles_.push_back(i);
    }
    before_[line.pieces.size()] = width;
  }

  int Before(size_t i) const { return plain_ ? static_cast<int>(i) : before_[i]; }
  // The columns of pieces [from, end).
  int Columns(size_t from, size_t end) const { return Before(end) - Before(from); }

  // The end of the longest run of pieces from `from` on that takes at most `room` columns
  // (the pieces of no column after it included).
  size_t Reach(size_t from, int room) const {
    if (plain_) return std::min(count_, from + static_cast<size_t>(room));
    auto past =
        std::upper_bound(before_.begin() + static_cast<std::ptrdiff_t>(from), before_.end(), before_[from] + room);
    return static_cast<size_t>(past - before_.begin()) - 1;
  }

  // One part: the prefix (on every part but the first), pieces [from, head) and, on the last
  // part, [tail, n) after them, moved by `shift`; on a part that the line goes on from, its
  // open runs closed from `column` on.
  void EmitPart(const PieceLine& line, bool first, size_t from, size_t head, size_t tail, int shift, int number,
                bool continues, int column) {
    const std::vector<Piece>& pieces = line.pieces;
    PieceLine& part = part_;
    part.pieces.clear();
    if (!first) part.pieces.insert(part.pieces.end(), prefix_.begin(), prefix_.end());
    size_t own = part.pieces.size();
    auto at = [&](size_t i) { return pieces.begin() + static_cast<std::ptrdiff_t>(i); };
    part.pieces.insert(part.pieces.end(), at(from), at(head));
    if (!continues) part.pieces.insert(part.pieces.end(), at(tail), pieces.end());
    if (shift != 0)
      for (size_t i = own; i < part.pieces.size(); ++i) part.pieces[i].column += shift;
    TrackBefore(pieces, continues ? head : pieces.size());
    if (continues)
      for (int run = 0; run < 3; ++run) {
        if (!open_[run]) continue;
        part.pieces.push_back(Placed(SyntheticStyle(kRunOff[run]), column));
        column += kOffLength;
      }
    part.endColumn = column;
    part.continues = continues;
    emit_(part, number);
  }

  // Follows the author's style codes of pieces [from, end), which carry from line to line as
  // the reader draws them.
  void Track(const std::vector<Piece>& pieces, size_t from, size_t end) {
    for (size_t i = from; i < end; ++i) Switch(pieces[i]);
  }

  // Follows the style codes of a folding line up to piece `end`: the parts take its pieces in
  // order, and the blanks dropped at a break hold none.
  void TrackBefore(const std::vector<Piece>& pieces, size_t end) {
    for (; nextStyle_ < styles_.size() && styles_[nextStyle_] < end; ++nextStyle_) Switch(pieces[styles_[nextStyle_]]);
  }

  void Switch(const Piece& p) {
    bool opens = false;
    int run = p.synthetic ? -1 : StyleRun(p, opens);
    if (run >= 0) open_[run] = opens;
  }

  int width_;
  bool (&open_)[3];
  int& number_;
  const std::function<void(const PieceLine&, int)>& emit_;
  const std::function<void(const FoldSegment&)>* segment_;
  bool plain_ = false;          // the line's pieces are characters of one column each
  std::vector<size_t> styles_;  // the pieces of a folding line that may be style codes, in order
  size_t nextStyle_ = 0;        // the first of them not yet followed
  size_t count_ = 0;            // the line's pieces
  std::vector<int> before_;     // the columns before each piece of a line that is not plain
  std::vector<Piece> prefix_;   // what starts each continuation: the indentation, the runs reopened
  PieceLine part_;              // the part being handed on; its store serves every part of the line
};

}  // namespace

void FoldLine(const PieceLine& line, int width, FoldState& state,
              const std::function<void(const PieceLine&, int)>& emit,
              const std::function<void(const FoldSegment&)>* segment) {
  Folder(width, state, emit, segment).FoldLine(line);
}

}  // namespace tavrin
