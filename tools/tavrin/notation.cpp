// Passes over the source lines: the first reads every notation into pieces, then the lines
// may be folded, the anchors are collected, and the last pass writes the body bytes with
// each link's line number resolved.
#include "tools/tavrin/notation.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tools/tavrin/text_codes.h"
#include "tools/tavrin/wrap.h"

namespace tavrin {
namespace {

struct StyleName {
  const char* on;
  const char* off;
  uint8_t onByte, offByte;
};
constexpr StyleName kStyles[] = {
    {"u", "/u", kUnderlineOn, kUnderlineOff},
    {"b", "/b", kBoldOn, kBoldOff},
    {"i", "/i", kItalicOn, kItalicOff},
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) {
  return IsLetter(c) || IsDigitByte(static_cast<uint8_t>(c)) || c == '-' || c == '_' || c == '.';
}

bool IsName(const std::string& s) {
  if (s.empty() || !IsLetter(s[0])) return false;
  for (char c : s)
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigitByte(static_cast<uint8_t>(c))) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The source bytes as the author typed them, for messages.
std::string Shown(const std::string& cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// The advice of a brace that is no notation. The first such error of a text also names
// --literal, since a text that was never written in the notation (code, JSON) has many.
class BraceAdvice {
 public:
  std::string Next() {
    if (given_) return " (write {{ for a literal brace)";
    given_ = true;
    return " (write {{ for a literal brace; --literal takes every brace as text)";
  }

 private:
  bool given_ = false;
};

Piece MakePiece(Piece::Kind kind, uint8_t byte, SourcePos pos) {
  Piece p;
  p.kind = kind;
  p.byte = byte;
  p.column = pos.column;
  return p;
}

Piece NamedPiece(Piece::Kind kind, const std::string& text, SourcePos pos, LineNames& names) {
  Piece p = MakePiece(kind, 0, pos);
  p.text = AddName(names, text);
  return p;
}

// What the notation between the braces means; nullopt after an error.
std::optional<Piece> ReadNotation(const std::string& inside, SourcePos pos, LineNames& names, BraceAdvice& advice,
                                  Diagnostics& diagnostics) {
  std::string key = Lower(inside);
  for (const StyleName& s : kStyles) {
    if (key == s.on) return MakePiece(Piece::Style, s.onByte, pos);
    if (key == s.off) return MakePiece(Piece::Style, s.offByte, pos);
  }
  std::string rest = inside.substr(inside.empty() ? 0 : 1);
  if (!inside.empty() && inside[0] == '@') {
    if (IsNumber(rest)) return NamedPiece(Piece::LineLink, rest, pos, names);
    if (IsName(rest)) return NamedPiece(Piece::AnchorLink, rest, pos, names);
    diagnostics.Error(pos, "a link is {@LINE} or {@NAME}, not {" + Shown(inside) + "}");
    return std::nullopt;
  }
  if (!inside.empty() && inside[0] == '#') {
    if (IsName(rest)) return NamedPiece(Piece::Anchor, rest, pos, names);
    diagnostics.Error(pos, "an anchor name starts with a letter and holds letters, digits, '-', '_' and '.': {" +
                               Shown(inside) + "}");
    return std::nullopt;
  }
  if (key.size() == 3 && key[0] == 'x' && HexValue(key[1]) >= 0 && HexValue(key[2]) >= 0) {
    uint8_t b = static_cast<uint8_t>(HexValue(key[1]) * 16 + HexValue(key[2]));
    if (b == kCR) {
      diagnostics.Error(pos, "{x0D} is the reader's line end; start a new line instead");
      return std::nullopt;
    }
    return MakePiece(Piece::RawByte, b, pos);
  }
  diagnostics.Error(pos, "unknown notation {" + Shown(inside) + "}" + advice.Next());
  return std::nullopt;
}

// An author's tab stands for the blanks to the next tab stop, every 8 columns from the start
// of the line as the reader shows it (notation takes none), so that his columns line up as
// in his editor; they all keep the tab's place for messages.
// `shown`: the columns of the pieces before it.
void PutTab(PieceLine& pieces, SourcePos pos, int shown) {
  for (int n = kTabWidth - shown % kTabWidth; n > 0; --n) pieces.pieces.push_back(MakePiece(Piece::Char, ' ', pos));
}

// Reads one source line into `pieces` (and the names of its links and anchors into `names`),
// dropping what they held.
void ReadLine(const SourceLine& line, int number, bool literal, BraceAdvice& advice, PieceLine& pieces,
              LineNames& names, Diagnostics& diagnostics) {
  pieces.pieces.clear();
  pieces.continues = false;
  names.clear();
  bool plain = true;
  pieces.endColumn = line.empty() ? 1 : line.back().column + 1;
  int shown = 0;  // the columns of the first `counted` pieces
  size_t counted = 0;
  const uint8_t brace = literal ? kTab : '{';  // the byte that may start notation
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i].byte != kTab && line[i].byte != brace) {
      // A stretch of characters up to the next tab or brace: each its own piece, put in place
      // as one, so that the store grows once.
      size_t end = i + 1;
      while (end < line.size() && line[end].byte != kTab && line[end].byte != brace) ++end;
      size_t first = pieces.pieces.size();
      pieces.pieces.resize(first + (end - i));
      Piece* out = pieces.pieces.data() + first;
      uint8_t lowest = 0xFF;
      for (; i < end; ++i, ++out) {
        out->column = line[i].column;
        out->byte = line[i].byte;
        out->noBreak = line[i].noBreak;
        lowest = std::min(lowest, line[i].byte);
      }
      plain = plain && lowest >= 0x20;
      --i;
      continue;
    }
    SourcePos pos{number, line[i].column};
    if (line[i].byte == kTab) {
      for (; counted < pieces.pieces.size(); ++counted) shown += PieceWidth(pieces.pieces[counted]);
      PutTab(pieces, pos, shown);
      continue;
    }
    if (i + 1 < line.size() && line[i + 1].byte == '{') {
      pieces.pieces.push_back(MakePiece(Piece::Char, '{', pos));
      ++i;
      continue;
    }
    plain = false;
    size_t close = i + 1;
    while (close < line.size() && line[close].byte != '}') ++close;
    if (close == line.size()) {
      diagnostics.Error(pos, "unclosed \"{\"" + advice.Next());
      break;
    }
    std::string inside;
    for (size_t k = i + 1; k < close; ++k) inside += static_cast<char>(line[k].byte);
    if (std::optional<Piece> piece = ReadNotation(inside, pos, names, advice, diagnostics))
      pieces.pieces.push_back(*piece);
    i = close;
  }
  pieces.plain = plain;
}

struct AnchorPlace {
  int line;
  SourcePos pos;
};
using Anchors = std::map<std::string, AnchorPlace, std::less<>>;

// The open style runs of the line being written, for the warnings.
struct StyleTracker {
  struct Run {
    bool open = false;
    bool warned = false;
    SourcePos pos;
  };
  Run runs[3];

  void Switch(uint8_t code, SourcePos pos, Diagnostics& diagnostics) {
    for (int s = 0; s < 3; ++s) {
      if (code == kStyles[s].onByte) {
        if (!runs[s].open) runs[s] = {true, false, pos};
        return;
      }
      if (code != kStyles[s].offByte) continue;
      if (!runs[s].open) {
        diagnostics.Warn(pos, std::string("{") + kStyles[s].off + "} closes no open {" + kStyles[s].on + "} run");
        return;
      }
      runs[s].open = false;
      for (int other = 0; other < 3; ++other)
        if (runs[other].open)
          diagnostics.Warn(pos, std::string("on the screen {") + kStyles[s].off + "} also ends the highlight of {" +
                                    kStyles[other].on + "} opened at column " + std::to_string(runs[other].pos.column) +
                                    "; runs do not nest");
    }
  }

  void EndLine(Diagnostics& diagnostics) {
    for (int s = 0; s < 3; ++s) {
      if (!runs[s].open || runs[s].warned) continue;
      runs[s].warned = true;
      diagnostics.Warn(runs[s].pos, std::string("{") + kStyles[s].on +
                                        "} is still open at the end of the line; the reader carries it into the "
                                        "next lines until {" +
                                        kStyles[s].off + "}");
    }
  }
};

// Where the lines of the author's text stand in the body: [n] is the body line where text
// line n starts, the same number unless lines were folded.
struct LineNumbers {
  std::vector<int> firstLine;  // [0] unused
  int TextLines() const { return static_cast<int>(firstLine.size()) - 1; }
};

// Where a body line's columns stand in the author's line: a folded part's columns moved by
// its segment's shift, which the fold tells part by part. Messages name the author's places.
class AuthorPlace {
 public:
  AuthorPlace() = default;
  AuthorPlace(const AuthorPlace&) = delete;  // its callback holds `this`
  AuthorPlace& operator=(const AuthorPlace&) = delete;
  void StartLine(int number) {
    line_ = number;
    segment_ = {INT_MIN, number, 0};
  }
  // A column of the part being written; the fold's own pieces before the author's (the
  // indentation, reopened runs) stand where the part's text starts.
  SourcePos Of(int column) const { return {line_, std::max(column - segment_.shift, segment_.fromColumn)}; }
  const std::function<void(const FoldSegment&)>* Segments() const { return &take_; }

 private:
  int line_ = 0;
  FoldSegment segment_{INT_MIN, 0, 0};
  std::function<void(const FoldSegment&)> take_ = [this](const FoldSegment& s) { segment_ = s; };
};

class BodyWriter {
 public:
  BodyWriter(const Anchors& anchors, const LineNumbers& numbers, int lineCount, size_t bytes, Diagnostics& diagnostics)
      : anchors_(anchors), numbers_(numbers), diagnostics_(diagnostics) {
    body_.lineCount = lineCount;
    body_.bytes.reserve(bytes);  // once, so that growing never holds an old copy beside the new
    body_.origin.reserve(bytes);
  }

  // A folded line's runs go on in the next line, so its end warns of none. `place` gives the
  // author's place of each column.
  void WriteLine(const PieceLine& line, const LineNames& names, const AuthorPlace& place) {
    for (const Piece& p : line.pieces) {
      if (p.kind == Piece::Char)  // most pieces: written here, without the call
        Put(p.byte, place.Of(p.column));
      else
        WritePiece(p, place.Of(p.column), names);
    }
    if (!line.continues) styles_.EndLine(diagnostics_);
    Put(kCR, place.Of(line.endColumn));
  }

  Body Finish() {
    CheckDigitsAfterLinks();
    return std::move(body_);
  }

 private:
  void Put(uint8_t b, SourcePos pos) {
    body_.bytes.push_back(b);
    body_.origin.push_back(pos);
  }

  // `pos`: the piece's place in the author's text.
  void WritePiece(const Piece& p, SourcePos pos, const LineNames& names) {
    switch (p.kind) {
      case Piece::Char: Put(p.byte, pos); break;
      case Piece::Style:
        if (!p.synthetic) styles_.Switch(p.byte, pos, diagnostics_);
        Put(p.byte, pos);
        break;
      case Piece::RawByte:
        if (p.byte == kLinkMarker) body_.links.push_back({body_.bytes.size(), body_.bytes.size() + 1, pos, true});
        Put(p.byte, pos);
        break;
      case Piece::LineLink: WriteLineLink(pos, PieceText(names, p)); break;
      case Piece::AnchorLink: WriteAnchorLink(pos, PieceText(names, p)); break;
      case Piece::Anchor: break;
    }
  }

  void WriteAnchorLink(SourcePos pos, std::string_view name) {
    auto it = anchors_.find(name);
    if (it == anchors_.end()) {
      diagnostics_.Error(pos, "no anchor {#" + std::string(name) + "} in the text");
      return;
    }
    WriteLink(pos, std::to_string(it->second.line));
  }

  // A line number names a line of the author's text; folded, it names where that line starts.
  void WriteLineLink(SourcePos pos, std::string_view digits) {
    int line = LinkLineNumber(digits);
    int lines = numbers_.TextLines();
    if (line < 1 || line > lines) {
      diagnostics_.Error(pos, "a link to line " + (line < 1 ? std::string(digits) : std::to_string(line)) +
                                  ", which does not exist: the text has " + std::to_string(lines) +
                                  (lines == 1 ? " line" : " lines"));
      return;
    }
    int folded = numbers_.firstLine[line];
    WriteLink(pos, folded == line ? std::string(digits) : std::to_string(folded));
  }

  void WriteLink(SourcePos pos, const std::string& digits) {
    size_t marker = body_.bytes.size();
    Put(kLinkMarker, pos);
    for (char d : digits) Put(static_cast<uint8_t>(d), pos);
    body_.links.push_back({marker, body_.bytes.size(), pos, false});
  }

  // The reader takes every digit right after the marker as part of the line number, so a
  // visible digit there would change where the link goes.
  void CheckDigitsAfterLinks() {
    for (const LinkSpan& link : body_.links) {
      if (link.end >= body_.bytes.size() || !IsDigitByte(body_.bytes[link.end])) continue;
      if (link.raw)
        diagnostics_.Warn(link.pos, "{x0F} followed by digits is a link that is not checked");
      else
        diagnostics_.Error(body_.origin[link.end],
                           "a digit directly after a link would be read as part of its line number; put "
                           "another character between them");
    }
  }

  const Anchors& anchors_;
  const LineNumbers& numbers_;
  Diagnostics& diagnostics_;
  StyleTracker styles_;
  Body body_;
};

// The text's lines made into the body's lines: each source line read through the notation
// and, when asked, folded. It holds one source line at a time, however long the text.
class LineMaker {
  static constexpr size_t kKeptLineCapacity = 512;

 public:
  using Take = std::function<void(const PieceLine& line, const LineNames& names, int number)>;

  LineMaker(const NotationOptions& options, Diagnostics& diagnostics) : options_(options), diagnostics_(diagnostics) {}

  // Reads text line `number` and hands its body lines to `take`; where its columns went goes to
  // `segment` (when given) if the lines are folded. The line is emptied once read, so that a
  // long one is not held twice.
  void Make(SourceLine& line, int number, const Take& take,
            const std::function<void(const FoldSegment&)>* segment = nullptr) {
    pieces_.pieces.reserve(line.size());
    ReadLine(line, number, options_.literal, advice_, pieces_, names_, diagnostics_);
    // A short line's store is handed back to the reader for the next line; a long one's is freed.
    if (line.capacity() > kKeptLineCapacity)
      SourceLine().swap(line);
    else
      line.clear();
    if (options_.wrapWidth <= 0) {
      take(pieces_, names_, state_.nextLine++);
      return;
    }
    std::function<void(const PieceLine&, int)> emit = [&](const PieceLine& part, int number) {
      take(part, names_, number);
    };
    FoldLine(pieces_, options_.wrapWidth, state_, emit, segment);
  }

  // The body line that the next text line starts on.
  int NextLine() const { return state_.nextLine; }

 private:
  NotationOptions options_;
  Diagnostics& diagnostics_;
  BraceAdvice advice_;
  FoldState state_;
  PieceLine pieces_;  // of the line being made
  LineNames names_;
};

// What the first reading of the text finds for the second: the anchors, where each text line
// starts, the body's size, and the errors about anchors, which name places in the folded text.
struct TextPlan {
  Anchors anchors;
  LineNumbers numbers{{0}};
  int lineCount = 0;
  size_t bodyBytes = 0;  // at least the body's bytes
  Diagnostics anchorErrors;
};

// The bytes that a body line will take at most: a link's digits are those written or, for an
// anchor or a folded text, a line number of up to seven.
size_t MostBytes(const PieceLine& line, const LineNames& names) {
  constexpr size_t kLineDigits = 7;
  size_t bytes = 1;                                      // the CR
  if (names.empty()) return bytes + line.pieces.size();  // no links: a byte a piece
  for (const Piece& p : line.pieces) {
    if (p.kind == Piece::LineLink || p.kind == Piece::AnchorLink)
      bytes += 1 + std::max(PieceText(names, p).size(), kLineDigits);
    else if (p.kind != Piece::Anchor)
      bytes += 1;
  }
  return bytes;
}

// The messages go to `diagnostics` as a reading of the whole text before its notation would
// give them: those of the characters first, then those of the notation.
TextPlan PlanText(const OpenText& open, Diagnostics& diagnostics, const NotationOptions& options) {
  TextPlan plan;
  Diagnostics characters, notation;
  LineMaker maker(options, notation);
  std::function<bool(SourceLine&)> next = open(characters);
  SourceLine line;
  AuthorPlace place;
  for (int n = 1; next(line); ++n) {
    plan.numbers.firstLine.push_back(maker.NextLine());
    place.StartLine(n);
    maker.Make(
        line, n,
        [&](const PieceLine& part, const LineNames& names, int number) {
          plan.lineCount = number;
          plan.bodyBytes += MostBytes(part, names);
          if (names.empty()) return;  // a line without names has no anchors
          for (const Piece& p : part.pieces) {
            if (p.kind != Piece::Anchor) continue;
            SourcePos pos = place.Of(p.column);
            auto [it, added] = plan.anchors.insert({std::string(PieceText(names, p)), {number, pos}});
            if (!added)
              plan.anchorErrors.Error(
                  pos, "anchor {#" + it->first + "} is already defined at line " + std::to_string(it->second.pos.line));
          }
        },
        place.Segments());
  }
  diagnostics.Append(std::move(characters));
  diagnostics.Append(std::move(notation));
  return plan;
}

}  // namespace

int LinkLineNumber(std::string_view digits) {
  constexpr size_t kKeptDigits = 28;  // the reader's digit buffer
  constexpr size_t kLineDigits = 6;   // more than any line number needs
  size_t first = digits.find_first_not_of('0');
  if (digits.size() > kKeptDigits || first == std::string_view::npos || digits.size() - first > kLineDigits) return 0;
  return std::stoi(std::string(digits.substr(first)));
}

// Two readings of the text, so that it is never held whole as pieces: the first gives the
// messages of the text as written, the anchors and where each line starts; the second writes
// the body, its messages of the notation dropped as given already. Every message names the
// author's line and column, folded or not.
Body ParseNotation(const OpenText& open, Diagnostics& diagnostics, const NotationOptions& options) {
  TextPlan plan = PlanText(open, diagnostics, options);
  Diagnostics again(false), written;
  BodyWriter writer(plan.anchors, plan.numbers, plan.lineCount, plan.bodyBytes, written);
  LineMaker maker(options, again);
  std::function<bool(SourceLine&)> next = open(again);
  SourceLine line;
  AuthorPlace place;
  for (int n = 1; next(line); ++n) {
    place.StartLine(n);
    maker.Make(
        line, n, [&](const PieceLine& part, const LineNames& names, int) { writer.WriteLine(part, names, place); },
        place.Segments());
  }
  Body body = writer.Finish();
  diagnostics.Append(std::move(plan.anchorErrors));
  diagnostics.Append(std::move(written));
  return body;
}

Body ParseNotation(const std::vector<SourceLine>& lines, Diagnostics& diagnostics, const NotationOptions& options) {
  return ParseNotation(
      [&](Diagnostics&) {
        return [&lines, at = size_t{0}](SourceLine& line) mutable {
          if (at == lines.size()) return false;
          line = lines[at++];
          return true;
        };
      },
      diagnostics, options);
}

}  // namespace tavrin
