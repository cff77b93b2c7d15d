#include "tools/tavrin/source_text.h"

#include <string>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

// What a byte is called in a refusal, and how to write it instead.
std::string CodeByteAdvice(uint8_t b) {
  switch (b) {
    case kUnderlineOn: return "the reader's underline-on code; write {u}";
    case kUnderlineOff: return "the reader's underline-off code; write {/u}";
    case kBoldOn: return "the reader's bold-on code; write {b}";
    case kBoldOff: return "the reader's bold-off code; write {/b}";
    case kItalicOn: return "the reader's italic-on code; write {i}";
    case kItalicOff: return "the reader's italic-off code; write {/i}";
    case kLinkMarker: return "the reader's link marker; write a link as {@LINE} or {@ANCHOR}";
    case kTab: return "a tab in the reader; type a tab";
    default: return "the reader's line end; start a new line";
  }
}

// Hints for characters that editors put in on their own.
const char* ReplacementHint(char32_t c) {
  switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "; type ' instead";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "; type \" instead";
    case 0x2013: case 0x2014: case 0x2212: case 0x2010: case 0x2011: return "; type - instead";
    case 0x2026: return "; type ... instead";
    case 0x20AC: return "; write EUR instead";
    default: return "";
  }
}

struct Reader {
  std::string_view text;
  Encoding encoding;
  Diagnostics& diagnostics;
  std::vector<SourceLine> lines;
  SourceLine current;
  int line = 1;
  int column = 1;

  void EndLine() {
    lines.push_back(std::move(current));
    current.clear();
    ++line;
    column = 1;
  }
  void Refuse(const std::string& message) { diagnostics.Error({line, column}, message); }
  void Take(uint8_t b) { current.push_back({b, column}); }

  // One character at text[at]; returns the number of bytes it used.
  size_t Step(size_t at) {
    unsigned char raw = static_cast<unsigned char>(text[at]);
    if (raw == '\n' || raw == '\r') {
      EndLine();
      return raw == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }
    size_t used = encoding == Encoding::Utf8 ? TakeUtf8(at) : TakeCp437(raw);
    ++column;
    return used;
  }

  size_t TakeCp437(uint8_t b) {
    if (b == kTab) Take(b);
    else if (IsCodeByte(b)) Refuse("byte " + std::to_string(b) + " is " + CodeByteAdvice(b));
    else Take(b);
    return 1;
  }

  size_t TakeUtf8(size_t at) {
    char32_t c;
    size_t used = DecodeUtf8(text, at, c);
    if (used == 0) {
      Refuse("this is not UTF-8 (for a code page 437 file, use --cp437)");
      return 1;
    }
    if (c == '\t') {
      Take(kTab);
    } else if (c < 0x20 || c == 0x7F) {
      Refuse("control character " + CodePointName(c) + "; write its byte as {x" + HexByte(c) + "}");
    } else if (int b = UnicodeToCp437(c); b < 0) {
      Refuse("'" + std::string(text.substr(at, used)) + "' (" + CodePointName(c) + ") is not in code page 437" +
             ReplacementHint(c));
    } else if (IsCodeByte(static_cast<uint8_t>(b))) {
      Refuse("'" + std::string(text.substr(at, used)) + "' is code " + std::to_string(b) + ", " +
             CodeByteAdvice(static_cast<uint8_t>(b)));
    } else {
      Take(static_cast<uint8_t>(b));
    }
    return used;
  }

  static std::string HexByte(char32_t c) {
    const char* digits = "0123456789ABCDEF";
    return {digits[c >> 4 & 15], digits[c & 15]};
  }
};

}  // namespace

std::vector<SourceLine> ReadSource(std::string_view text, Encoding encoding, Diagnostics& diagnostics) {
  Reader reader{text, encoding, diagnostics, {}, {}};
  size_t at = 0;
  if (encoding == Encoding::Utf8 && text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < text.size()) at += reader.Step(at);
  if (!reader.current.empty()) reader.EndLine();
  return std::move(reader.lines);
}

namespace {

// The byte of one character of a plain text, or -1 when a title cannot hold it: a line end,
// a control character other than the tab, a character that code page 437 lacks.
int PlainByte(char32_t c, Encoding encoding) {
  if (c == '\t') return kTab;
  if (c == '\r' || c == '\n') return -1;
  if (encoding == Encoding::Cp437) return c < 0x20 ? -1 : static_cast<int>(c);
  return UnicodeToCp437(c);
}

// A glyph whose byte the reader reads as a code: in a title, a line end would split the
// header line and shift every line number; the others are not shown as they look.
std::string TitleCodeRefusal(std::string_view glyph, uint8_t b) {
  std::string meaning = CodeByteAdvice(b);
  return "'" + std::string(glyph) + "' is code " + std::to_string(b) + ", " + meaning.substr(0, meaning.find(';'));
}

}  // namespace

bool MapPlainText(std::string_view text, Encoding encoding, std::vector<uint8_t>& out, std::string& why) {
  for (size_t at = 0; at < text.size();) {
    char32_t c = static_cast<unsigned char>(text[at]);
    size_t used = encoding == Encoding::Utf8 ? DecodeUtf8(text, at, c) : 1;
    if (used == 0) {
      why += "it is not UTF-8";
      return false;
    }
    int b = PlainByte(c, encoding);
    if (b < 0) {
      bool control = c < 0x20 || c == 0x7F;
      why += control ? "it holds control character " + CodePointName(c)
                     : "'" + std::string(text.substr(at, used)) + "' is not in code page 437";
      return false;
    }
    if (b != kTab && IsCodeByte(static_cast<uint8_t>(b))) {
      why += TitleCodeRefusal(text.substr(at, used), static_cast<uint8_t>(b));
      return false;
    }
    out.push_back(static_cast<uint8_t>(b));
    at += used;
  }
  return true;
}

}  // namespace tavrin
