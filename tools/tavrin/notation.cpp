// Passes over the source lines: the first reads every notation into pieces, then the lines
// may be folded, the anchors are collected, and the last pass writes the body bytes with
// each link's line number resolved.
#include "tools/tavrin/notation.h"

#include <map>
#include <optional>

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

// What the notation between the braces means; nullopt after an error.
std::optional<Piece> ReadNotation(const std::string& inside, SourcePos pos, BraceAdvice& advice,
                                  Diagnostics& diagnostics) {
  std::string key = Lower(inside);
  for (const StyleName& s : kStyles) {
    if (key == s.on) return Piece{Piece::Style, s.onByte, {}, pos};
    if (key == s.off) return Piece{Piece::Style, s.offByte, {}, pos};
  }
  std::string rest = inside.substr(inside.empty() ? 0 : 1);
  if (!inside.empty() && inside[0] == '@') {
    if (IsNumber(rest)) return Piece{Piece::LineLink, 0, rest, pos};
    if (IsName(rest)) return Piece{Piece::AnchorLink, 0, rest, pos};
    diagnostics.Error(pos, "a link is {@LINE} or {@NAME}, not {" + Shown(inside) + "}");
    return std::nullopt;
  }
  if (!inside.empty() && inside[0] == '#') {
    if (IsName(rest)) return Piece{Piece::Anchor, 0, rest, pos};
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
    return Piece{Piece::RawByte, b, {}, pos};
  }
  diagnostics.Error(pos, "unknown notation {" + Shown(inside) + "}" + advice.Next());
  return std::nullopt;
}

Piece CharPiece(const SourceChar& c, SourcePos pos) {
  Piece p{Piece::Char, c.byte, {}, pos};
  p.noBreak = c.noBreak;
  return p;
}

PieceLine ReadLine(const SourceLine& line, int number, bool literal, BraceAdvice& advice, Diagnostics& diagnostics) {
  PieceLine pieces;
  pieces.endColumn = line.empty() ? 1 : line.back().column + 1;
  for (size_t i = 0; i < line.size(); ++i) {
    SourcePos pos{number, line[i].column};
    if (literal || line[i].byte != '{') {
      pieces.pieces.push_back(CharPiece(line[i], pos));
      continue;
    }
    if (i + 1 < line.size() && line[i + 1].byte == '{') {
      pieces.pieces.push_back({Piece::Char, '{', {}, pos});
      ++i;
      continue;
    }
    size_t close = i + 1;
    while (close < line.size() && line[close].byte != '}') ++close;
    if (close == line.size()) {
      diagnostics.Error(pos, "unclosed \"{\"" + advice.Next());
      break;
    }
    std::string inside;
    for (size_t k = i + 1; k < close; ++k) inside += static_cast<char>(line[k].byte);
    if (std::optional<Piece> piece = ReadNotation(inside, pos, advice, diagnostics)) pieces.pieces.push_back(*piece);
    i = close;
  }
  return pieces;
}

struct AnchorPlace {
  int line;
  SourcePos pos;
};
using Anchors = std::map<std::string, AnchorPlace>;

Anchors CollectAnchors(const std::vector<PieceLine>& lines, Diagnostics& diagnostics) {
  Anchors anchors;
  for (size_t n = 0; n < lines.size(); ++n) {
    for (const Piece& p : lines[n].pieces) {
      if (p.kind != Piece::Anchor) continue;
      auto [it, added] = anchors.insert({p.text, {static_cast<int>(n + 1), p.pos}});
      if (!added)
        diagnostics.Error(p.pos,
                          "anchor {#" + p.text + "} is already defined at line " + std::to_string(it->second.line));
    }
  }
  return anchors;
}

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

LineNumbers SameLines(size_t count) {
  LineNumbers numbers;
  for (size_t n = 0; n <= count; ++n) numbers.firstLine.push_back(static_cast<int>(n));
  return numbers;
}

class BodyWriter {
 public:
  BodyWriter(const Anchors& anchors, const LineNumbers& numbers, int lineCount, Diagnostics& diagnostics)
      : anchors_(anchors), numbers_(numbers), diagnostics_(diagnostics) {
    body_.lineCount = lineCount;
  }

  // A folded line's runs go on in the next line, so its end warns of none.
  void WriteLine(const PieceLine& line, int number) {
    for (const Piece& p : line.pieces) WritePiece(p);
    if (!line.continues) styles_.EndLine(diagnostics_);
    Put(kCR, {number, line.endColumn});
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

  void WritePiece(const Piece& p) {
    switch (p.kind) {
      case Piece::Char: Put(p.byte, p.pos); break;
      case Piece::Style:
        if (!p.synthetic) styles_.Switch(p.byte, p.pos, diagnostics_);
        Put(p.byte, p.pos);
        break;
      case Piece::RawByte:
        if (p.byte == kLinkMarker) body_.links.push_back({body_.bytes.size(), body_.bytes.size() + 1, p.pos, true});
        Put(p.byte, p.pos);
        break;
      case Piece::LineLink: WriteLineLink(p); break;
      case Piece::AnchorLink: WriteAnchorLink(p); break;
      case Piece::Anchor: break;
    }
  }

  void WriteAnchorLink(const Piece& p) {
    auto it = anchors_.find(p.text);
    if (it == anchors_.end()) {
      diagnostics_.Error(p.pos, "no anchor {#" + p.text + "} in the text");
      return;
    }
    WriteLink(p, std::to_string(it->second.line));
  }

  // A line number names a line of the author's text; folded, it names where that line starts.
  void WriteLineLink(const Piece& p) {
    int line = LinkLineNumber(p.text);
    int lines = numbers_.TextLines();
    if (line < 1 || line > lines) {
      diagnostics_.Error(p.pos, "a link to line " + (line < 1 ? p.text : std::to_string(line)) +
                                    ", which does not exist: the text has " + std::to_string(lines) +
                                    (lines == 1 ? " line" : " lines"));
      return;
    }
    int folded = numbers_.firstLine[line];
    WriteLink(p, folded == line ? p.text : std::to_string(folded));
  }

  void WriteLink(const Piece& p, const std::string& digits) {
    size_t marker = body_.bytes.size();
    Put(kLinkMarker, p.pos);
    for (char d : digits) Put(static_cast<uint8_t>(d), p.pos);
    body_.links.push_back({marker, body_.bytes.size(), p.pos, false});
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

}  // namespace

int LinkLineNumber(std::string_view digits) {
  constexpr size_t kKeptDigits = 28;  // the reader's digit buffer
  constexpr size_t kLineDigits = 6;   // more than any line number needs
  size_t first = digits.find_first_not_of('0');
  if (digits.size() > kKeptDigits || first == std::string_view::npos || digits.size() - first > kLineDigits) return 0;
  return std::stoi(std::string(digits.substr(first)));
}

Body ParseNotation(const std::vector<SourceLine>& lines, Diagnostics& diagnostics, const NotationOptions& options) {
  std::vector<PieceLine> pieces;
  BraceAdvice advice;
  for (size_t n = 0; n < lines.size(); ++n)
    pieces.push_back(ReadLine(lines[n], static_cast<int>(n + 1), options.literal, advice, diagnostics));
  LineNumbers numbers = SameLines(lines.size());
  if (options.wrapWidth > 0) {
    FoldedText folded = FoldLines(std::move(pieces), options.wrapWidth);
    diagnostics.MovePlaces([&](SourcePos p) { return folded.Place(p); });
    pieces = std::move(folded.lines);
    numbers.firstLine = std::move(folded.firstLine);
  }
  Anchors anchors = CollectAnchors(pieces, diagnostics);
  BodyWriter writer(anchors, numbers, static_cast<int>(pieces.size()), diagnostics);
  for (size_t n = 0; n < pieces.size(); ++n) writer.WriteLine(pieces[n], static_cast<int>(n + 1));
  return writer.Finish();
}

}  // namespace tavrin
