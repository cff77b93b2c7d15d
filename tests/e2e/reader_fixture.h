// What the end-to-end tests share: reader copies with test documents, spawning them on a
// terminal of a chosen type, and screen comparisons that print the expected and the
// observed screen one above the other.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/pty_terminal.h"
#include "tests/e2e/harness/reader_copy.h"

namespace e2e {

inline const std::string kReader = TAVRIN_E2E_READER;
inline const std::string kCasesDir = TAVRIN_E2E_CASES;

// "#<header>\r" then lines "Line n", each ending with CR.
inline std::string NumberedDocument(int lines, const std::string& header = "Test document") {
  std::string text = "#" + header + "\r";
  for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r";
  return text;
}

// The reader copies this test process wrote, removed when it ends (not by a child that leaves
// through exit() before its exec), so that test runs leave no programs in the temporary folder.
class MadeReaders {
 public:
  void Add(const std::string& path) { paths_.push_back(path); }
  ~MadeReaders() {
    if (getpid() != owner_) return;
    for (const std::string& path : paths_) unlink(path.c_str());
  }

 private:
  pid_t owner_ = getpid();
  std::vector<std::string> paths_;
};

// A copy of the reader with the document, written once per name.
inline std::string ReaderWith(const std::string& name, const Document& document) {
  static MadeReaders made;
  std::string path = ::testing::TempDir() + "tavrin-e2e-" + std::to_string(getpid()) + "-" + name;
  std::string error;
  if (!WriteReaderWith(kReader, path, document, error)) ADD_FAILURE() << "reader copy " << name << ": " << error;
  made.Add(path);
  return path;
}

// PC colour n on a terminal of 16 colours, or with TAVRIN_PALETTE=terminal: the terminal's
// colour index kIndex16[n] (the PC counts blue as bit 0, the terminal red).
inline constexpr int kIndex16[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// On a terminal of 256 colours: the index nearest to the VGA shade of PC colour n, of the
// 6 x 6 x 6 cube (16 to 231, levels 0 95 135 175 215 255) and the grey ramp (232 to 255,
// 8 to 238): dark grey (85,85,85) is grey 88 (240), light grey (170,170,170) grey 168 (248).
inline constexpr int kIndex256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// With 24-bit colour: the VGA shade itself, as PtyTerminal reports an RGB colour.
inline constexpr int kVgaRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
inline constexpr int RgbColor(int pcColor) { return kRgbColorBase + kVgaRgb[pcColor]; }

inline Spawn SpawnOf(const std::string& program, const std::string& term = "xterm-256color") {
  Spawn s;
  s.program = program;
  s.env["TERM"] = term;
  s.env["LANG"] = "C.UTF-8";
  return s;
}

// Sends a key and waits for the prompt it brings on the bottom row.
inline bool Answer(PtyTerminal& t, const std::string& key, const std::string& prompt) {
  t.Send(key);
  return t.WaitForRow(25, prompt);
}

// Answers the export questions up to the file name: `part` "w" (the whole document) or "s"
// (the screen only), `styles` "y" or "n" (style characters kept or not).
inline ::testing::AssertionResult AnswerExportQuestions(PtyTerminal& t, const std::string& part,
                                                        const std::string& styles) {
  const std::string steps[][2] = {{"p", "Send to <P>rinter or <F>ile ?"},
                                  {"f", "<S>creen only or <W>hole manuscript ?"},
                                  {part, "Send special style characters to file ? (Y/N)"},
                                  {styles, "Send to file: OUTFILE"}};
  for (const auto& [key, prompt] : steps)
    if (!Answer(t, key, prompt)) return ::testing::AssertionFailure() << "no \"" << prompt << "\" after " << key;
  return ::testing::AssertionSuccess();
}

// The first `rows` rows of the screen, trailing blanks cut, one per line.
inline std::string ScreenRows(const PtyTerminal& t, int rows) {
  std::string text = t.ScreenText();
  std::string out;
  std::istringstream in(text);
  std::string line;
  for (int r = 0; r < rows && std::getline(in, line); ++r) out += line + "\n";
  return out;
}

inline ::testing::AssertionResult SameScreen(const std::string& expected, const std::string& observed) {
  if (expected == observed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n--- expected screen ---\n"
                                       << expected << "--- observed screen ---\n"
                                       << observed << "---";
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The cell described for messages: text, colours and attributes.
inline std::string Describe(const ScreenCell& c) {
  std::ostringstream s;
  s << "'" << c.text << "' fg " << c.fg << " bg " << c.bg << (c.bold ? " bold" : "")
    << (c.underline ? " underline" : "") << (c.blink ? " blink" : "") << (c.reverse ? " reverse" : "");
  return s.str();
}

// Expected look of a run of cells.
struct Look {
  int fg, bg;
  bool bold = false, underline = false, blink = false, reverse = false;
};

// Checks the look of every cell of a row from `first` to `last` (1-based columns).
inline ::testing::AssertionResult RowLooks(const PtyTerminal& t, int row, int first, int last, const Look& want,
                                           bool checkForeground = true) {
  for (int c = first; c <= last; ++c) {
    ScreenCell cell = t.CellAt(row, c);
    bool blank = cell.text == " " && !cell.reverse && !cell.underline;
    bool ok = cell.bg == want.bg && cell.reverse == want.reverse && cell.underline == want.underline &&
              (blank || !checkForeground || (cell.fg == want.fg && cell.bold == want.bold && cell.blink == want.blink));
    if (!ok) {
      Look got{cell.fg, cell.bg, cell.bold, cell.underline, cell.blink, cell.reverse};
      (void)got;
      return ::testing::AssertionFailure()
             << "row " << row << " column " << c << ": " << Describe(cell) << ", expected fg " << want.fg << " bg "
             << want.bg << (want.bold ? " bold" : "") << (want.underline ? " underline" : "")
             << (want.blink ? " blink" : "") << (want.reverse ? " reverse" : "");
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
