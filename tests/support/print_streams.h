// Builders for the expected printer and file streams of the print tests, and the scratch
// directory that is the working directory while a test runs.
#pragma once
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "tests/support/scratch_directory.h"

namespace printfx {

// ESC C n: the page-length command that opens every printer stream.
inline std::string PageLengthCommand(int length) {
  return std::string(
             "\x1b"
             "C") +
         static_cast<char>(length);
}

// A page header: the number right-aligned in 73 columns, ".", CR LF and five empty lines.
inline std::string Header(int page) {
  std::string number = std::to_string(page);
  std::string text = std::string(73 - number.size(), ' ') + number + ".\r\n";
  for (int i = 0; i < 5; ++i) text += "\r\n";
  return text;
}

inline std::string LineEnds(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

// "Line n" CR LF for n = first to last, as fixture::NumberedLines prints.
inline std::string NumberedLines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "Line " + std::to_string(n) + "\r\n";
  return text;
}

inline const std::string kFormFeed = "\f";

// Keys for a string: each character a plain key.
inline std::vector<script::Key> Keys(const std::string& text) {
  std::vector<script::Key> keys;
  for (char c : text) keys.push_back(script::Char(static_cast<uint8_t>(c)));
  return keys;
}

// A fresh directory that is the working directory until the object goes.
using scratch::ScratchDirectory;

}  // namespace printfx
