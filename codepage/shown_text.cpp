// Safe forms of messages for the terminal.
#include "codepage/shown_text.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codepage/utf8.h"

namespace {

// Format characters that change how the text around them is shown: marks and overrides of
// direction, invisible separators and joiners, the byte order mark, interlinear annotation.
bool IsFormatCharacter(char32_t c) {
  return c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool IsShown(char32_t c, bool utf8Locale) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c < 0x80) return true;
  return utf8Locale && c > 0x9F && !IsFormatCharacter(c);
}

std::string ByteName(unsigned char b) {
  char name[8];
  std::snprintf(name, sizeof name, "\\x%02X", b);
  return name;
}

}  // namespace

std::string ShownSafely(std::string_view message, bool utf8Locale) {
  std::string out;
  out.reserve(message.size());
  for (size_t at = 0; at < message.size();) {
    char32_t c;
    size_t used = DecodeUtf8(message, at, c);
    if (used == 0) {
      out += ByteName(static_cast<unsigned char>(message[at]));
      ++at;
      continue;
    }
    if (IsShown(c, utf8Locale))
      out.append(message.substr(at, used));
    else
      out += CodePointName(c);
    at += used;
  }
  return out;
}
