// UTF-8 as the generator reads authors' text and the terminal host reads typed characters:
// only well-formed sequences decode.
#include "codepage/utf8.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "codepage/cp437.h"

// C0h and C1h could only begin overlong forms, and F5h and above only values past U+10FFFF.
size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The caller must pass at < text.size(), as the lead byte is read unchecked; out is written only
// on success.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& out) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // shortest form per length
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t length = Utf8Length(byte(at));
  if (length == 0 || at + length > text.size()) return 0;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  char32_t value = length == 1 ? byte(at) : byte(at) & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  // A valid lead is not enough: E0 80 80 decodes to 0, below 0x800, so it is refused as overlong.
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(c, bytes));
}

namespace {

bool NamesUtf8(const char* locale) {
  const char* codeset = locale;
  for (const char* p = locale; *p; ++p)
    if (*p == '.') codeset = p + 1;
  // Compares prefixes without regard to case, so a modifier after the codeset does no harm.
  return strncasecmp(codeset, "utf-8", 5) == 0 || strncasecmp(codeset, "utf8", 4) == 0;
}

}  // namespace

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset; the first other one decides, so LC_ALL=C overrides a
    // UTF-8 LANG.
    if (value != nullptr && *value != '\0') return NamesUtf8(value);
  }
  return false;
}

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}
