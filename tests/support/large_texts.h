// Texts of our own making for the tests of larger documents: pages in the shape of a manual
// page rendered 79 columns wide (sections, indented paragraphs, option lists, now and then a
// line too wide for the row), of a chosen size, and long lists of numbered lines. Each is
// made the same way every time; every line of a page holds words of its own, so a line
// shown out of place, twice or not at all is seen.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace largetext {

// The sizes, in characters, of the manual pages of grep, tar, find and bash as a terminal
// 79 columns wide renders them.
inline constexpr size_t kGrepSize = 35025, kTarSize = 46111, kFindSize = 91217, kBashSize = 397308;
inline constexpr size_t kMebibyte = 1048576;

// The n-th word of a fixed vocabulary, each word made of the letters of n: no two numbers
// give the same sequence of words.
inline std::string Word(size_t n) {
  static const char* const kStems[] = {"pattern", "file",      "line",       "match",   "option", "input",
                                       "output",  "archive",   "member",     "search",  "shell",  "command",
                                       "value",   "directory", "expression", "default", "given",  "print"};
  constexpr size_t kCount = sizeof(kStems) / sizeof(kStems[0]);
  std::string word = kStems[n % kCount];
  for (n /= kCount; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
  return word;
}

// A page of about `size` characters (LF line ends), its lines at most 79 columns wide but
// for about one line in fifty, which is wider (up to 97 columns) as a page's long examples
// are. `name` heads it and ends it as a rendered page is headed and ended.
inline std::string ManualPage(const std::string& name, size_t size) {
  std::string page = name + "(1)" + std::string(79 - 2 * (name.size() + 3) - 24, ' ') + "General Commands Manual" +
                     std::string(1, ' ') + name + "(1)\n\n";
  size_t word = 0, placed = 0;
  auto paragraph = [&](size_t indent, size_t words) {
    std::string row(indent, ' ');
    for (size_t i = 0; i < words; ++i) {
      std::string w = Word(word++);
      size_t width = ++placed % 500 == 0 ? 97 : 79;  // about one line in fifty
      if (row.size() > indent && row.size() + 1 + w.size() > width) {
        page += row + "\n";
        row = std::string(indent, ' ');
      }
      if (row.size() > indent) row += ' ';
      row += w;
    }
    page += row + "\n\n";
  };
  for (size_t section = 0; page.size() < size; ++section) {
    std::string head = Word(section);
    for (char& c : head) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    page += head + "\n";
    paragraph(7, 40);
    for (int option = 0; option < 4 && page.size() < size; ++option) {
      std::string name = Word(word++), value = Word(word++);
      page += "       -" + std::string(1, static_cast<char>('a' + (section + option) % 26)) + ", --" + name + "=" +
              value + "\n";
      paragraph(14, 30);
    }
  }
  // The footer, as a rendered page ends.
  std::string version = name + " 3.11", date = "2026-12-25", end = name + "(1)";
  size_t gap = 79 - version.size() - date.size() - end.size();
  return page + version + std::string(gap / 2, ' ') + date + std::string(gap - gap / 2, ' ') + end + "\n";
}

// The words of a text in order, whatever the line breaks and blanks between them.
inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  return words;
}

// `lines` lines "Line n", LF ended.
inline std::string NumberedLines(size_t lines) {
  std::string text;
  for (size_t n = 1; n <= lines; ++n) text += "Line " + std::to_string(n) + "\n";
  return text;
}

// Prose of the benchmark's kind folded to lines of about 52 characters, repeated from the
// start until the text holds `size` characters: about 20,000 lines in a mebibyte.
inline std::string FoldedProse(const std::vector<std::string>& words, size_t size, size_t width = 60) {
  std::string text, row;
  for (size_t i = 0; text.size() + row.size() < size; i = (i + 1) % words.size()) {
    if (!row.empty() && row.size() + 1 + words[i].size() > width) {
      text += row + "\n";
      row.clear();
    }
    if (!row.empty()) row += ' ';
    row += words[i];
  }
  return text + row + "\n";
}

}  // namespace largetext
