/*
 * Converts between an HTML page and the raw bytes held in its one data element. SplitWebPage finds
 * the element, decodes its text and checks the result before it fills in the parts around it;
 * JoinWebPage encodes the bytes again and puts the three parts back together. Both directions
 * share KeptAsItself, so what the encoder leaves plain is exactly what the decoder takes plain.
 * Nothing is kept between calls, and a refusal comes back as a reason in words.
 */
#include "tools/tavrin/web_page.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "document/document_block.h"
#include "document/larger_text.h"
#include "tools/tavrin/reader_image.h"

namespace tavrin {
namespace {

constexpr char kDoctype[] = "<!doctype html";

// Leaving out '<' keeps the encoded text from ever containing a closing tag, and leaving out '%'
// keeps an escape unambiguous.
bool KeptAsItself(uint8_t b) { return b >= 0x20 && b <= 0x7E && b != '%' && b != '<' && b != '>' && b != '&'; }

// Lower-case digits give -1 and so make the decoder refuse the text.
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<size_t> Occurrences(const std::vector<uint8_t>& file, const char* what) {
  std::vector<size_t> found;
  size_t n = std::strlen(what);
  for (auto it = file.begin();;) {
    it = std::search(it, file.end(), what, what + n);
    if (it == file.end()) return found;
    found.push_back(static_cast<size_t>(it - file.begin()));
    // Moves on by one byte, not by the length of the match; without this step the same match would
    // be found forever.
    ++it;
  }
}

// What the page's script takes from a decoded element: the block at its start, and after it
// nothing, or a larger text whose trailer puts it right after the block. Empty when it is so.
std::string ElementFault(const std::vector<uint8_t>& element) {
  std::string why;
  std::optional<size_t> start = FindBlock(element, why);
  if (!start) return why;
  if (*start != 0) return "the document block does not start the document block element";
  if (element.size() == kBlockSize) return "";
  const uint8_t* trailer = element.data() + element.size() - kTrailerSize;
  // The size is tested first, so a tail too short for a trailer is refused before its fields are
  // read.
  if (element.size() < kBlockSize + kTrailerSize || !IsTextTrailer(trailer, element.size()) ||
      ReadLittle32(trailer + 4) != kBlockSize)
    return "the document block element holds bytes after its block that are not a larger text with its trailer";
  return "";
}

}  // namespace

bool IsWebPage(const std::vector<uint8_t>& file) {
  // Less the terminating zero, which the file does not hold. The match is at byte 0, so a page
  // with a blank or a comment before its doctype is not taken.
  size_t n = sizeof kDoctype - 1;
  if (file.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(file[i]) != kDoctype[i]) return false;
  return true;
}

std::string EncodeBlockText(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (uint8_t b : bytes) {
    if (KeptAsItself(b)) {
      text += static_cast<char>(b);
    } else {
      text += '%';
      text += kHex[b >> 4];
      text += kHex[b & 15];
    }
  }
  return text;
}

// On false, `bytes` holds what was decoded before the fault. An escaped printable character is
// accepted too: "%41" gives 'A', which EncodeBlockText would write plain.
bool DecodeBlockText(const uint8_t* text, size_t length, std::vector<uint8_t>& bytes) {
  bytes.clear();
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" has length 2, and 0 + 2 >= 2 refuses it.
      if (i + 2 >= length) return false;
      int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      bytes.push_back(static_cast<uint8_t>(high << 4 | low));
      i += 2;
    } else if (KeptAsItself(c)) {
      bytes.push_back(c);
    } else {
      return false;
    }
  }
  return true;
}

std::optional<WebPage> SplitWebPage(const std::vector<uint8_t>& file, std::string& why) {
  std::vector<size_t> opens = Occurrences(file, kWebBlockOpen);
  if (opens.size() != 1) {
    why = opens.empty()
              ? "no document block element: this page is not a Tavrin reader"
              : "the document block element occurs " + std::to_string(opens.size()) + " times; a page holds it once";
    return std::nullopt;
  }
  size_t textStart = opens[0] + sizeof kWebBlockOpen - 1;
  // The first closing tag after the opening one ends the element, since encoded text holds no '<'.
  auto close = std::search(file.begin() + static_cast<long>(textStart), file.end(), kWebBlockClose,
                           kWebBlockClose + sizeof kWebBlockClose - 1);
  if (close == file.end()) {
    why = "the document block element is not closed";
    return std::nullopt;
  }
  size_t textEnd = static_cast<size_t>(close - file.begin());
  WebPage page;
  if (!DecodeBlockText(file.data() + textStart, textEnd - textStart, page.block)) {
    why = "the document block element holds a character outside its encoding";
    return std::nullopt;
  }
  if (std::string fault = ElementFault(page.block); !fault.empty()) {
    why = fault;
    return std::nullopt;
  }
  // The tags stay with the outer parts, so JoinWebPage adds none of its own.
  page.before.assign(file.begin(), file.begin() + static_cast<long>(textStart));
  page.after.assign(close, file.end());
  return page;
}

// Checks nothing: a changed block must still satisfy ElementFault for the page to be split again.
std::vector<uint8_t> JoinWebPage(const WebPage& page) {
  std::string text = EncodeBlockText(page.block);
  std::vector<uint8_t> file = page.before;
  file.insert(file.end(), text.begin(), text.end());
  file.insert(file.end(), page.after.begin(), page.after.end());
  return file;
}

}  // namespace tavrin
