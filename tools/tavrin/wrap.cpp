// The fold of one line at a time: find the break, close the open runs, start the
// continuation with the indentation and the runs reopened, and record how places move.
#include "tools/tavrin/wrap.h"

#include <climits>
#include <cstddef>

namespace tavrin {
namespace {

constexpr uint8_t kRunOn[3] = {kUnderlineOn, kBoldOn, kItalicOn};
constexpr uint8_t kRunOff[3] = {kUnderlineOff, kBoldOff, kItalicOff};
constexpr int kOnLength = 3;   // "{b}" in the text as written
constexpr int kOffLength = 4;  // "{/b}"

int Width(const std::vector<Piece>& pieces, size_t from = 0) {
  int width = 0;
  for (size_t i = from; i < pieces.size(); ++i) width += PieceWidth(pieces[i]);
  return width;
}

bool IsBreak(const Piece& p) { return IsBlankPiece(p) && !p.noBreak; }

bool OpensRun(const Piece& p) {
  bool opens = false;
  return !p.synthetic && StyleRun(p, opens) >= 0 && opens;
}

// Where a line is broken: its head is [0, headEnd), the blanks [headEnd, tailStart) are dropped.
struct Split {
  size_t headEnd, tailStart;
};

class Folder {
 public:
  explicit Folder(int width) : width_(width) {}

  FoldedText Fold(std::vector<PieceLine> lines) {
    folded_.firstLine.push_back(0);
    for (PieceLine& line : lines) FoldLine(std::move(line));
    return std::move(folded_);
  }

 private:
  void FoldLine(PieceLine line) {
    int number = static_cast<int>(folded_.lines.size()) + 1;
    folded_.firstLine.push_back(number);
    std::vector<FoldedText::Segment> segments{{INT_MIN, number, 0}};
    for (Piece& p : line.pieces) p.pos.line = number;
    std::vector<Piece> indent = Indentation(line.pieces);
    size_t prefix = 0;  // pieces at the start that the fold put there
    while (Width(line.pieces) > width_) {
      Split split = FindSplit(line.pieces, prefix);
      if (Width(line.pieces, split.tailStart) == 0) {
        DropBlanks(line, split);
        break;
      }
      Track(line.pieces, split.headEnd);
      int tailColumn = line.pieces[split.tailStart].pos.column;
      PieceLine next = Continuation(line, split, indent, number + 1, prefix);
      int shift = next.pieces[prefix].pos.column - tailColumn;
      segments.push_back({tailColumn - segments.back().shift, number + 1, segments.back().shift + shift});
      EndHead(line, split, number);
      folded_.lines.push_back(std::move(line));
      line = std::move(next);
      ++number;
    }
    Track(line.pieces, line.pieces.size());
    folded_.lines.push_back(std::move(line));
    folded_.segments.push_back(std::move(segments));
  }

  // A line whose rest after the break shows nothing: only the blanks go.
  static void DropBlanks(PieceLine& line, Split split) {
    line.pieces.erase(line.pieces.begin() + static_cast<long>(split.headEnd),
                      line.pieces.begin() + static_cast<long>(split.tailStart));
  }

  // The leading blanks of a line, kept for its continuations when they leave room.
  std::vector<Piece> Indentation(const std::vector<Piece>& pieces) const {
    std::vector<Piece> indent;
    for (size_t i = 0; i < pieces.size() && IsBlankPiece(pieces[i]); ++i) indent.push_back(pieces[i]);
    if (Width(indent) * 2 > width_) indent.clear();
    for (Piece& p : indent) p.noBreak = false;
    return indent;
  }

  // The last blank that fits and follows some text, or else a cut at the width. The head
  // always takes at least one piece after the `prefix`, so every fold makes progress.
  Split FindSplit(const std::vector<Piece>& pieces, size_t prefix) const {
    size_t n = pieces.size(), firstText = prefix;
    while (firstText < n && IsBlankPiece(pieces[firstText])) ++firstText;
    size_t found = n;
    int before = 0;
    for (size_t i = 0; i < n && before <= width_; before += PieceWidth(pieces[i]), ++i)
      if (i > firstText && IsBreak(pieces[i])) found = i;
    if (found == n) return Cut(pieces, prefix);
    size_t head = found, tail = found;
    while (head - 1 > firstText && IsBreak(pieces[head - 1])) --head;
    while (tail < n && IsBreak(pieces[tail])) ++tail;
    return {head, tail};
  }

  Split Cut(const std::vector<Piece>& pieces, size_t prefix) const {
    size_t i = 0;
    for (int width = 0; i < pieces.size() && width + PieceWidth(pieces[i]) <= width_; ++i)
      width += PieceWidth(pieces[i]);
    while (i > prefix + 1 && OpensRun(pieces[i - 1])) --i;  // a run opens on the line that shows it
    if (i <= prefix) i = prefix + 1;
    return {i, i};
  }

  // The rest of the line after a split, as a line of its own: the indentation, the runs open
  // at the split opened again, then the tail with its columns moved to follow them. Sets
  // `prefix` to the number of pieces before the tail.
  PieceLine Continuation(const PieceLine& line, Split split, const std::vector<Piece>& indent, int number,
                         size_t& prefix) const {
    PieceLine next;
    int column = 1;
    for (const Piece& p : indent) next.pieces.push_back(Placed(p, number, column++));
    for (int run = 0; run < 3; ++run) {
      if (!open_[run]) continue;
      next.pieces.push_back(Placed(SyntheticStyle(kRunOn[run]), number, column));
      column += kOnLength;
    }
    prefix = next.pieces.size();
    int shift = column - line.pieces[split.tailStart].pos.column;
    for (size_t i = split.tailStart; i < line.pieces.size(); ++i)
      next.pieces.push_back(Placed(line.pieces[i], number, line.pieces[i].pos.column + shift));
    next.endColumn = line.endColumn + shift;
    return next;
  }

  // Cuts the line to its head and closes the runs still open there.
  void EndHead(PieceLine& line, Split split, int number) const {
    int column = split.headEnd < line.pieces.size() ? line.pieces[split.headEnd].pos.column : line.endColumn;
    line.pieces.resize(split.headEnd);
    for (int run = 0; run < 3; ++run) {
      if (!open_[run]) continue;
      line.pieces.push_back(Placed(SyntheticStyle(kRunOff[run]), number, column));
      column += kOffLength;
    }
    line.endColumn = column;
    line.continues = true;
  }

  static Piece SyntheticStyle(uint8_t code) {
    Piece p{Piece::Style, code, {}, {}};
    p.synthetic = true;
    return p;
  }

  static Piece Placed(Piece p, int line, int column) {
    p.pos = {line, column};
    return p;
  }

  // Follows the author's style codes, which carry from line to line as the reader draws them.
  void Track(const std::vector<Piece>& pieces, size_t end) {
    for (size_t i = 0; i < end; ++i) {
      const Piece& p = pieces[i];
      bool opens = false;
      int run = p.synthetic ? -1 : StyleRun(p, opens);
      if (run >= 0) open_[run] = opens;
    }
  }

  int width_;
  bool open_[3] = {false, false, false};
  FoldedText folded_;
};

}  // namespace

SourcePos FoldedText::Place(SourcePos unfolded) const {
  if (unfolded.line < 1 || unfolded.line > static_cast<int>(segments.size())) return unfolded;
  const Segment* at = nullptr;
  for (const Segment& s : segments[unfolded.line - 1])
    if (s.fromColumn <= unfolded.column) at = &s;
  return {at->line, unfolded.column + at->shift};
}

FoldedText FoldLines(std::vector<PieceLine> lines, int width) { return Folder(width).Fold(std::move(lines)); }

}  // namespace tavrin
