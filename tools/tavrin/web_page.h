// A reader as one web page: the document block is kept in the page as text, in one data
// element that the page's script copies into the program's memory at load:
//   <script type="application/x-tavrin-block" id="tavrin-block">...</script>
// Each byte of the block is written as itself when it is printable ASCII other than
// % < > & and as %XX (two upper-case hex digits) otherwise, so the locator mark reads
// %05ZZZZZ in the file. Reading a page decodes that element into the block's bytes, where the
// block is found and checked as in any viewer; writing one encodes them back in its place.
// For a text larger than the block the element holds the block, then the text and its
// 16-byte trailer as a POSIX reader's file ends (document/larger_text.h), the offset counted
// from the element's first byte.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

inline constexpr char kWebBlockOpen[] = "<script type=\"application/x-tavrin-block\" id=\"tavrin-block\">";
inline constexpr char kWebBlockClose[] = "</script>";

struct WebPage {
  std::vector<uint8_t> before;  // the page up to and with the element's opening tag
  std::vector<uint8_t> block;   // the decoded bytes of the element
  std::vector<uint8_t> after;   // from the element's closing tag on
};

// True for a file that is an HTML page (starts with <!DOCTYPE html, any case).
bool IsWebPage(const std::vector<uint8_t>& file);

// The page's parts; nullopt with the reason in `why` when the block element does not occur
// exactly once, its text is not in the encoding above, or its bytes are not what the page's
// script takes: the block first, then nothing or a larger text with a trailer whose offset
// is the block's size.
std::optional<WebPage> SplitWebPage(const std::vector<uint8_t>& file, std::string& why);
std::vector<uint8_t> JoinWebPage(const WebPage& page);

std::string EncodeBlockText(const std::vector<uint8_t>& bytes);
bool DecodeBlockText(const uint8_t* text, size_t length, std::vector<uint8_t>& bytes);

}  // namespace tavrin
