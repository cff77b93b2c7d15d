// The print run's bytes as a text job: escape sequences out, glyphs in UTF-8.
#include "host/posix/spooler_text.h"

#include "codepage/cp437.h"
#include "codepage/utf8.h"

namespace posix {
namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13;

// Kept as they are: the layout of the page.
bool IsLayout(uint8_t b) { return b == kTab || b == kLineFeed || b == kFormFeed || b == kReturn; }

void AppendText(std::string& out, uint8_t b) {
  if (IsLayout(b) || (b >= 32 && b < 127)) {
    out += static_cast<char>(b);
    return;
  }
  char bytes[4];
  out.append(bytes, EncodeUtf8(b == 0 ? U' ' : Cp437ToUnicode(b), bytes));
}

}  // namespace

std::string SpoolerText(SpoolerTextState& state, const uint8_t* bytes, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    switch (state) {
      case SpoolerTextState::Argument: state = SpoolerTextState::Text; continue;
      case SpoolerTextState::AfterEscape:
        state = SpoolerTextState::Text;
        if (b == 'C' || b == '-') {
          state = SpoolerTextState::Argument;
          continue;
        }
        if (b == 'E' || b == 'F' || b == '4' || b == '5') continue;
        break;  // an ESC of the document's own: the byte after it is text
      case SpoolerTextState::Text: break;
    }
    if (b == kEscape)
      state = SpoolerTextState::AfterEscape;
    else
      AppendText(out, b);
  }
  return out;
}

}  // namespace posix
