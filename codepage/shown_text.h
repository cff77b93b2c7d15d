// Messages on the user's terminal: whatever a message quotes (a character of a text, a file
// name, an argument, a setting, the program's own name) is shown so that the terminal cannot
// read it as a control sequence. The generator and the reader show such characters alike.
#pragma once
#include <string>
#include <string_view>

// The message with every control character (C0, DEL, C1), every character that reorders or
// hides text (bidirectional and invisible format characters) and, when the terminal's locale
// is not UTF-8, every character outside ASCII named as U+XXXX; a byte that is not UTF-8 is
// named as \xHH. Printable ASCII, and printable characters on a UTF-8 locale, stay.
std::string ShownSafely(std::string_view message, bool utf8Locale);
