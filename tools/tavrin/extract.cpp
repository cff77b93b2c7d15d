#include "tools/tavrin/extract.h"

#include <cstdio>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tools/tavrin/notation.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

constexpr uint8_t kNoBreakByte = 0xFF;

std::string HexNotation(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "{x%02X}", b);
  return text;
}

// Whatever is not listed gives {/i}, so the caller must test IsStyleByte first, as WriteAt does.
const char* StyleNotation(uint8_t b) {
  switch (b) {
    case kUnderlineOn: return "{u}";
    case kUnderlineOff: return "{/u}";
    case kBoldOn: return "{b}";
    case kBoldOff: return "{/b}";
    case kItalicOn: return "{i}";
    default: return "{/i}";
  }
}

// Writes the body through the document's walk: its pieces as the notation, a link with a
// target among the body's lines as {@n}, any other marker as its byte.
class NotationWriter {
 public:
  NotationWriter(const std::vector<uint8_t>& text, size_t from, Encoding encoding)
      : doc_(TextRecord(text, from)), encoding_(encoding), lines_(CountLines(doc_)) {}

  std::string Write() {
    for (TextWalk walk = WalkText(doc_, doc_.FirstTextPos); !AtEnd(walk);) WriteItem(walk, NextItem(walk));
    return std::move(out_);
  }

 private:
  void WriteItem(TextWalk& walk, const TextItem& item) {
    switch (item.piece) {
      case TextPiece::Link: WriteLink(walk, item); break;
      case TextPiece::LineEnd: out_ += '\n'; break;
      // The tab code of a block made otherwise: a typed tab would become blanks.
      case TextPiece::Tab: out_ += "{x09}"; break;
      case TextPiece::Style: out_ += StyleNotation(item.code); break;
      default:
        if (item.code == '{')
          out_ += "{{";
        else
          WriteGlyph(item.code);
    }
  }

  // A marker whose digits name no line of the body is written as its byte, and the digits
  // after it as characters.
  void WriteLink(TextWalk& walk, const TextItem& link) {
    std::string digits(doc_.TextRef + link.pos, doc_.TextRef + IndexOf(link.next));
    int line = LinkLineNumber(digits);
    if (line < 1 || line > lines_) {
      out_ += HexNotation(kLinkMarker);
      walk.pos = link.pos + 1;
      return;
    }
    out_ += "{@" + digits + "}";
  }

  // Byte FF's glyph, the no-break space, is read back as a plain blank, so it stays a byte.
  void WriteGlyph(uint8_t c) {
    // In code page 437 output a raw line feed would be read back as a line end, so it is written
    // in hex; in UTF-8 its glyph has a character of its own.
    bool noGlyph = c == 0 || (encoding_ == Encoding::Cp437 ? c == kLineFeed : c == kNoBreakByte);
    if (noGlyph)
      out_ += HexNotation(c);
    else if (encoding_ == Encoding::Cp437)
      out_ += static_cast<char>(c);
    else
      AppendUtf8(out_, Cp437ToUnicode(c));
  }

  DocumentText doc_;
  Encoding encoding_;
  int lines_;
  std::string out_;
};

bool IsHeaderFlag(uint8_t c) { return c == kFlagNone || c == kFlagPrinter || c == kFlagFile; }

// Quotes for a POSIX shell, where nothing is special between single quotes but the quote itself:
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Hex(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

}  // namespace

Extracted ExtractDocument(const StoredDocument& stored, Encoding encoding) {
  Extracted result;
  const std::vector<uint8_t>& text = stored.text;
  size_t bodyStart = 0;
  result.hasHeader = !text.empty() && IsHeaderFlag(text[0]);
  if (result.hasHeader) {
    result.options.flag = text[0];
    size_t end = 1;
    while (end < text.size() && text[end] != kCR) ++end;
    result.options.title.assign(text.begin() + 1, text.begin() + static_cast<long>(end));
    // Skips the CR. Without one this is one past the size of the text, and the body comes out
    // empty.
    bodyStart = end + 1;
  } else {
    // Without a header the stored permissions give the flag. File is tested first because it
    // includes printing.
    result.options.flag = stored.fileAllowed ? kFlagFile : stored.printAllowed ? kFlagPrinter : kFlagNone;
  }
  result.options.margin = stored.margin;
  result.options.status = stored.status;
  result.options.normal = stored.normal;
  result.options.highlight = stored.highlight;
  result.notation = NotationWriter(text, bodyStart, encoding).Write();
  return result;
}

std::string MakeOptions(const Extracted& extracted) {
  const BlockOptions& o = extracted.options;
  std::string title;
  // An argument cannot hold a NUL, so byte 0 becomes a blank, and a tab stays a tab instead of
  // turning into the glyph of its byte. The title is written in UTF-8 whatever encoding the body
  // was extracted in.
  for (uint8_t c : o.title) AppendUtf8(title, c == 0 ? U' ' : c == kTab ? U'\t' : Cp437ToUnicode(c));
  const char* allow = o.flag == kFlagFile ? "file" : o.flag == kFlagPrinter ? "printer" : "none";
  return "--title " + Quoted(title) + " --allow " + allow + " --margin " + std::to_string(o.margin) + " --colors " +
         Hex(o.status) + "," + Hex(o.normal) + "," + Hex(o.highlight);
}

}  // namespace tavrin
