// The fold written step by step as its rule reads, for the tests to hold the generator's
// fold against: each step scans the rest of the line again (whether it fits, where the last
// blank within the row is, where a cut falls, whether anything shows after the break) and
// the parts are copied piece by piece. Slow, and plainly the rule.
#include "tests/generator/fold_model.h"

#include <climits>
#include <cstddef>

namespace foldmodel {
namespace {

using namespace tavrin;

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

// The part of a line still to be folded: the pieces that the fold puts first (indentation
// and reopened runs, already placed), then the author's pieces from `from` on, whose columns
// move by `shift` on this line.
struct Rest {
  const std::vector<Piece>* source;
  std::vector<Piece> prefix;
  size_t from = 0;
  int shift = 0;

  size_t Size() const { return prefix.size() + source->size() - from; }
  const Piece& At(size_t i) const { return i < prefix.size() ? prefix[i] : (*source)[SourceIndex(i)]; }
  size_t SourceIndex(size_t i) const { return from + i - prefix.size(); }
  int ColumnAt(size_t i) const { return At(i).column + (i < prefix.size() ? 0 : shift); }
};

// Where a line is broken: its head is [0, headEnd), the blanks [headEnd, tailStart) are dropped.
struct Split {
  size_t headEnd, tailStart;
};

class Folder {
 public:
  Folder(int width, FoldState& state, const std::function<void(const PieceLine&, int)>& emit,
         const std::function<void(const FoldSegment&)>* segment)
      : width_(width), open_(state.open), number_(state.nextLine), emit_(emit), segment_(segment) {}

  // The parts of one line, the next part's number left in `number_`.
  void FoldLine(const PieceLine& line) {
    int number = number_;
    Segment({INT_MIN, number, 0});
    Rest rest{&line.pieces, {}, 0, 0};
    bool styled = false;
    bool fits = line.continues ? Fits(rest) : FitsAsItIs(line.pieces, styled);
    if (fits && !line.continues) {
      // A line that fits is its own one part, its pieces where they are: handed on as it is.
      if (styled) Track(line.pieces);
      emit_(line, number);
      number_ = number + 1;
      return;
    }
    std::vector<Piece> indent = Indentation(line.pieces);
    for (; !fits; fits = Fits(rest)) {
      Split split = FindSplit(rest);
      if (!ShowsAnything(rest, split.tailStart)) {
        EmitLast(rest, line, number, split);
        number_ = number + 1;
        return;
      }
      EmitHead(rest, split, number);
      rest = Continuation(rest, split, indent);
      ++number;
      Segment({line.pieces[rest.from].column, number, rest.shift});
    }
    EmitLast(rest, line, number, {rest.Size(), rest.Size()});
    number_ = number + 1;
  }

 private:
  void Segment(const FoldSegment& s) const {
    if (segment_ != nullptr) (*segment_)(s);
  }

  // The leading blanks of a line, kept for its continuations when they leave room.
  std::vector<Piece> Indentation(const std::vector<Piece>& pieces) const {
    std::vector<Piece> indent;
    int width = 0;
    for (size_t i = 0; i < pieces.size() && IsBlankPiece(pieces[i]) && width * 2 <= width_; ++i) {
      indent.push_back(pieces[i]);
      indent.back().noBreak = false;
      width += PieceWidth(pieces[i]);
    }
    if (width * 2 > width_) indent.clear();
    return indent;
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

  bool Fits(const Rest& rest) const {
    int width = 0;
    if (rest.prefix.empty()) {  // the author's pieces alone: read straight from the line
      for (size_t i = rest.from; i < rest.source->size(); ++i)
        if ((width += PieceWidth((*rest.source)[i])) > width_) return false;
      return true;
    }
    for (size_t i = 0; i < rest.Size(); ++i)
      if ((width += PieceWidth(rest.At(i))) > width_) return false;
    return true;
  }

  static bool ShowsAnything(const Rest& rest, size_t from) {
    for (size_t i = from; i < rest.Size(); ++i)
      if (PieceWidth(rest.At(i)) > 0) return true;
    return false;
  }

  // The last blank that fits and follows some text, or else a cut at the width. The head
  // always takes at least one piece after the prefix, so every fold makes progress.
  Split FindSplit(const Rest& rest) const {
    size_t n = rest.Size(), firstText = rest.prefix.size();
    // Blanks past the row cannot hold a break that fits: the scan stops there, so that a line
    // of nothing but blanks folds in linear time too.
    for (int blanks = 0; firstText < n && IsBlankPiece(rest.At(firstText)) && blanks <= width_; ++firstText)
      blanks += PieceWidth(rest.At(firstText));
    size_t found = n;
    int before = 0;
    for (size_t i = 0; i < n && before <= width_; before += PieceWidth(rest.At(i)), ++i)
      if (i > firstText && IsBreak(rest.At(i))) found = i;
    if (found == n) return Cut(rest);
    size_t head = found, tail = found;
    while (head - 1 > firstText && IsBreak(rest.At(head - 1))) --head;
    while (tail < n && IsBreak(rest.At(tail))) ++tail;
    return {head, tail};
  }

  Split Cut(const Rest& rest) const {
    size_t i = 0, prefix = rest.prefix.size();
    for (int width = 0; i < rest.Size() && width + PieceWidth(rest.At(i)) <= width_; ++i)
      width += PieceWidth(rest.At(i));
    while (i > prefix + 1 && OpensRun(rest.At(i - 1))) --i;  // a run opens on the line that shows it
    if (i <= prefix) i = prefix + 1;
    return {i, i};
  }

  // The head of the rest as a folded line, its open runs closed at its end.
  void EmitHead(const Rest& rest, Split split, int number) {
    PieceLine& head = part_;
    head.pieces.clear();
    for (size_t i = 0; i < split.headEnd; ++i) head.pieces.push_back(Placed(rest.At(i), rest.ColumnAt(i)));
    Track(head.pieces);
    int column = rest.ColumnAt(split.headEnd);
    for (int run = 0; run < 3; ++run) {
      if (!open_[run]) continue;
      head.pieces.push_back(Placed(SyntheticStyle(kRunOff[run]), column));
      column += kOffLength;
    }
    head.endColumn = column;
    head.continues = true;
    emit_(head, number);
  }

  // The last part of a line: the rest without the blanks of `split`.
  void EmitLast(const Rest& rest, const PieceLine& line, int number, Split split) {
    PieceLine& last = part_;
    last.pieces.clear();
    for (size_t i = 0; i < rest.Size(); ++i)
      if (i < split.headEnd || i >= split.tailStart) last.pieces.push_back(Placed(rest.At(i), rest.ColumnAt(i)));
    Track(last.pieces);
    last.endColumn = line.endColumn + rest.shift;
    last.continues = false;
    emit_(last, number);
  }

  // What follows a split, on a line of its own: the indentation, the runs open at the split
  // opened again, then the tail with its columns moved to follow them.
  Rest Continuation(const Rest& rest, Split split, const std::vector<Piece>& indent) const {
    Rest next{rest.source, {}, rest.SourceIndex(split.tailStart), 0};
    int column = 1;
    for (const Piece& p : indent) next.prefix.push_back(Placed(p, column++));
    for (int run = 0; run < 3; ++run) {
      if (!open_[run]) continue;
      next.prefix.push_back(Placed(SyntheticStyle(kRunOn[run]), column));
      column += kOnLength;
    }
    next.shift = column - (*rest.source)[next.from].column;
    return next;
  }

  // Follows the author's style codes, which carry from line to line as the reader draws them.
  void Track(const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces) {
      bool opens = false;
      int run = p.synthetic ? -1 : StyleRun(p, opens);
      if (run >= 0) open_[run] = opens;
    }
  }

  int width_;
  bool (&open_)[3];
  int& number_;
  const std::function<void(const PieceLine&, int)>& emit_;
  const std::function<void(const FoldSegment&)>* segment_;
  PieceLine part_;  // the part being handed on; its store serves every part of the line
};

}  // namespace

void FoldLine(const tavrin::PieceLine& line, int width, tavrin::FoldState& state,
              const std::function<void(const tavrin::PieceLine&, int)>& emit,
              const std::function<void(const tavrin::FoldSegment&)>* segment) {
  Folder(width, state, emit, segment).FoldLine(line);
}

}  // namespace foldmodel
