// Byte statistics of an input file: NUL bytes, bytes outside UTF-8, and Latin-1's ranges.
#include "tools/tavrin/input_kind.h"

#include <cstdint>
#include <cstring>

#include "codepage/utf8.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

struct Utf8Count {
  size_t bad = 0;       // bytes that are not part of a well-formed UTF-8 character
  size_t multiple = 0;  // well-formed characters of two to four bytes
};

Utf8Count CountUtf8(std::string_view bytes) {
  Utf8Count count;
  char32_t c;
  for (size_t at = 0; at < bytes.size();) {
    if (static_cast<uint8_t>(bytes[at]) < 0x80) {  // ASCII is a character of its own
      ++at;
      continue;
    }
    size_t used = DecodeUtf8(bytes, at, c);
    if (used == 0)
      ++count.bad, used = 1;
    else if (used > 1)
      ++count.multiple;
    at += used;
  }
  return count;
}

bool IsReaderCode(uint8_t b) { return IsStyleByte(b) || b == kLinkMarker; }

// Three bytes in a row from code page 437's box-drawing range are a frame, not Latin-1 words.
constexpr int kBoxRun = 3;
bool IsBoxByte(uint8_t b) { return b >= 0xB0 && b <= 0xDF; }

// Windows-1252 leaves 81h, 8Dh, 8Fh, 90h and 9Dh without a character.
bool IsCp1252Extra(uint8_t b) {
  return b >= 0x80 && b <= 0x9F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

// Printable ASCII, tabs, line ends and Latin-1 from A0h on (with cp1252, its extra
// characters too), and no run of box-drawing bytes that shows a code page 437 file.
bool ReadsAsLatin1(std::string_view bytes, bool cp1252) {
  int run = 0;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    bool allowed = (b >= 0x20 && b != 0x7F && (b < 0x80 || b >= 0xA0)) || b == '\t' || b == '\n' || b == '\r' ||
                   (cp1252 && IsCp1252Extra(b));
    if (!allowed) return false;
    run = IsBoxByte(b) ? run + 1 : 0;
    if (run == kBoxRun) return false;
  }
  return true;
}

// Lines framed in code page 437's box drawing: no control byte but tabs and line ends, and a
// run of box-drawing bytes. Such a file may be mostly bytes that are not UTF-8.
bool LooksLikeCp437Frames(std::string_view bytes) {
  int run = 0;
  bool frame = false;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) return false;
    run = IsBoxByte(b) ? run + 1 : 0;
    frame = frame || run == kBoxRun;
  }
  return frame;
}

}  // namespace

bool IsTextFile(std::string_view bytes, Encoding encoding) {
  bool nul = !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
  if (encoding == Encoding::Utf8)
    return !nul && (CountUtf8(bytes).bad * 2 <= bytes.size() || LooksLikeCp437Frames(bytes));
  if (!nul) return true;
  for (char c : bytes)
    if (IsReaderCode(static_cast<uint8_t>(c))) return false;
  return true;
}

bool LooksLikeUtf16(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

bool MostlyUtf8(std::string_view bytes) {
  Utf8Count count = CountUtf8(bytes);
  return count.multiple > 0 && count.multiple >= count.bad;  // a tie too: iconv would spoil the UTF-8
}

bool LooksLikeLatin1(std::string_view bytes) { return ReadsAsLatin1(bytes, false); }

bool LooksLikeCp1252(std::string_view bytes) {
  bool high = false;
  for (char c : bytes) high = high || static_cast<uint8_t>(c) >= 0xA0;
  return high && ReadsAsLatin1(bytes, true);
}

}  // namespace tavrin
