// Export bytes as glyphs for a terminal, through the code page 437 table.
#include "host/posix/terminal_text.h"

#include "codepage/cp437.h"
#include "codepage/utf8.h"

namespace posix {
namespace {

constexpr uint8_t kCr = 13, kLf = 10;

// Byte 0 is a blank on either kind of terminal and never reaches the glyph table.
void AppendGlyph(std::string& out, uint8_t b, bool utf8) {
  if (b == 0 || !utf8) {
    out += b == 0 ? ' ' : AsciiStandIn(b);
    return;
  }
  char bytes[4];
  out.append(bytes, EncodeUtf8(Cp437ToUnicode(b), bytes));
}

}  // namespace

std::string ShownOnTerminal(TerminalText& text, const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count + count / 2);
  size_t i = 0;
  // A CR held from the last call is settled by the first byte here: a LF completes it and is
  // skipped, any other byte lets the CR show as its glyph first. An empty write leaves it held.
  if (text.pendingCr && count > 0) {
    text.pendingCr = false;
    if (bytes[0] == kLf) {
      out += "\r\n";
      i = 1;
    } else {
      AppendGlyph(out, kCr, text.utf8);
    }
  }
  for (; i < count; ++i) {
    // Tested before the look at bytes[i + 1], which would otherwise read past the buffer.
    if (bytes[i] == kCr && i + 1 == count) {
      text.pendingCr = true;
    } else if (bytes[i] == kCr && bytes[i + 1] == kLf) {
      out += "\r\n";
      ++i;
    } else {
      AppendGlyph(out, bytes[i], text.utf8);
    }
  }
  return out;
}

std::string EndOfTerminalText(TerminalText& text) {
  std::string out;
  if (text.pendingCr) AppendGlyph(out, kCr, text.utf8);
  // Cleared so that a second call returns an empty text.
  text.pendingCr = false;
  return out;
}

}  // namespace posix
