// Messages on the user's terminal: whatever a message quotes (a character of the text, a file
// name, an argument) is shown so that the terminal cannot read it as a control sequence.
#pragma once
#include <string>
#include <string_view>

namespace tavrin {

// The message with every control character (C0, DEL, C1), every character that reorders or
// hides text (bidirectional and invisible format characters) and, when the terminal's locale
// is not UTF-8, every character outside ASCII named as U+XXXX; a byte that is not UTF-8 is
// named as \xHH. Printable ASCII, and printable characters on a UTF-8 locale, stay.
std::string ShownSafely(std::string_view message, bool utf8Locale);

}  // namespace tavrin
