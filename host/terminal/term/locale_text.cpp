// Code page 437 in the locale's character set through the C library's iconv, with the ASCII
// stand-ins of the glyphs where a set lacks one.
#include "host/terminal/term/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "host/terminal/term/glyphs.h"

namespace terminal {
namespace {

// Builds a table of output bytes for the upper half of code page 437 and applies it to text.
// LocaleCharset picks a set name from the environment, FormsIn turns a set name into 128 forms,
// and WithForms looks them up byte by byte, so iconv runs only while a table is built. UTF-8 skips
// iconv.
constexpr const char* kAscii = "ANSI_X3.4-1968";

bool IsUtf8Name(const std::string& charset) {
  return strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "UTF8") == 0;
}

std::string Utf8Of(char32_t c) {
  char bytes[4];
  return std::string(bytes, EncodeUtf8(c, bytes));
}

bool HasC1Byte(const std::string& bytes) {
  for (unsigned char b : bytes)
    if (b >= 0x80 && b <= 0x9F) return true;
  return false;
}

// The glyph's character in the set, or "" when the set lacks it.
std::string Convert(iconv_t converter, char32_t glyph) {
  std::string in = Utf8Of(glyph);
  char out[16];
  char* inPointer = in.data();
  char* outPointer = out;
  size_t inLeft = in.size(), outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per glyph
  if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1)) return "";
  // Returns to the initial shift state, so that in a stateful set each form stands alone and can
  // be joined to any other.
  if (iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == static_cast<size_t>(-1)) return "";
  return std::string(out, static_cast<size_t>(outPointer - out));
}

// The character set that a locale's name gives after its dot ("de_DE.ISO-8859-1@euro").
std::string CharsetOfName(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return "";
  std::string charset = dot + 1;
  return charset.substr(0, charset.find('@'));
}

const char* LocaleName() {
  // The C library's own precedence; a variable set to the empty string counts as unset.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

HighForms FormsIn(const std::string& charset) {
  HighForms forms;
  bool utf8 = IsUtf8Name(charset);
  iconv_t converter = utf8 ? reinterpret_cast<iconv_t>(-1) : iconv_open(charset.c_str(), "UTF-8");
  for (int b = 0x80; b <= 0xFF; ++b) {
    char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
    std::string& form = forms[b - 0x80];
    if (utf8)
      form = Utf8Of(glyph);
    else if (converter != reinterpret_cast<iconv_t>(-1))
      form = Convert(converter, glyph);
    if (form.empty() || (!utf8 && HasC1Byte(form))) form = std::string(1, AsciiStandIn(static_cast<uint8_t>(b)));
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  return forms;
}

std::string LocaleCharset() {
  if (LocaleIsUtf8()) return "UTF-8";
  // Copied, since a later setlocale may overwrite the returned string; needed to restore the
  // program's locale below.
  std::string kept = std::setlocale(LC_CTYPE, nullptr);
  std::string charset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) charset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, kept.c_str());
  // Empty here means that setlocale failed, as for a locale that is not installed; its name may
  // still tell the set.
  if (charset.empty() || charset == kAscii) charset = CharsetOfName(LocaleName());
  return charset.empty() ? kAscii : charset;
}

std::string WithForms(const HighForms& forms, const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] < 0x80)
      out += static_cast<char>(bytes[i]);
    else
      out += forms[bytes[i] - 0x80];
  }
  return out;
}

}  // namespace terminal
