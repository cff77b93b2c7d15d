// The main flows of a reading session on the built reader in a pseudo-terminal, as libvterm
// shows them: a search with its highlight, Repeat, and the highlight moving with a scroll and
// staying through a failed Repeat; the help box over the page and the page given back cell by
// cell; an export of the whole document and of the screen, the overwrite question, a name
// that cannot be created; and a print run to the printer device.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

// PC colour n on xterm-256color: the VGA shade's nearest of the 256 colours.
constexpr const int* kIndex = kIndex256;
const Look kBody{kIndex[0xB], kIndex[1]};  // the block's 1Bh
const Look kHit{kIndex[10], kIndex[1]};    // MakeAttr(10, 1)

// Lines "Line n" with "a needle here" as lines 30 and 75.
std::string NeedleDocument() {
  std::string text = "#Needles\r";
  for (int n = 1; n <= 100; ++n)
    text += (n == 30 || n == 75 ? std::string("a needle here") : "Line " + std::to_string(n)) + "\r";
  return text;
}

std::vector<ScreenCell> Cells(const PtyTerminal& t) {
  std::vector<ScreenCell> cells;
  for (int r = 1; r <= t.Rows(); ++r)
    for (int c = 1; c <= t.Columns(); ++c) cells.push_back(t.CellAt(r, c));
  return cells;
}

// The cells of a row from a column on, as text (RowText counts bytes of UTF-8, not cells).
std::string CellsText(const PtyTerminal& t, int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c) s += t.CellAt(row, c).text;
  return s;
}

// The screen looks as before: the same glyphs and colours (a blank shows no foreground).
::testing::AssertionResult SameCells(const std::vector<ScreenCell>& before, const PtyTerminal& t) {
  std::vector<ScreenCell> now = Cells(t);
  for (size_t i = 0; i < now.size(); ++i) {
    const ScreenCell &a = before[i], &b = now[i];
    bool blank = a.text == " " && !a.reverse && !a.underline;
    if (a.text != b.text || (!blank && (a.fg != b.fg || a.bold != b.bold)) || a.bg != b.bg || a.reverse != b.reverse)
      return ::testing::AssertionFailure()
             << "row " << i / 80 + 1 << " column " << i % 80 + 1 << " was " << Describe(a) << ", is " << Describe(b);
  }
  return ::testing::AssertionSuccess();
}

// A working directory of its own for the files that a test writes.
class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tavrin-flows-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  Spawn In(const std::string& reader) const {
    Spawn s = SpawnOf(reader);
    s.workingDirectory = dir_;
    s.env["TAVRIN_LPT1"] = dir_ + "/printer";
    return s;
  }

  std::string dir_;
};

TEST_F(FlowTest, SearchHighlightsTheHitAndRepeatGoesToTheNextOne) {
  PtyTerminal t(In(ReaderWith("needles", Document{NeedleDocument()})));
  ASSERT_TRUE(t.WaitForRow(1, "Needles"));
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "Find: "));
  t.Send("NEEDLE\r");
  ASSERT_TRUE(t.WaitForRow(12, "a needle here")) << t.ScreenText();
  EXPECT_EQ(t.RowText(2).substr(0, 7), "Line 20") << "the hit line stands on row 12";
  EXPECT_TRUE(RowLooks(t, 12, 3, 8, kHit)) << "the matched characters in the hit colour";
  EXPECT_TRUE(RowLooks(t, 12, 1, 2, kBody));
  EXPECT_TRUE(RowLooks(t, 12, 9, 80, kBody));
  EXPECT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("  42 ") != std::string::npos; })) << t.RowText(25);

  t.Send(keys::kDown);  // the terminal's scroll carries the highlight up with its line
  ASSERT_TRUE(t.WaitForRow(24, "Line 43"));
  EXPECT_EQ(t.RowText(11).substr(0, 13), "a needle here");
  EXPECT_TRUE(RowLooks(t, 11, 3, 8, kHit));

  t.Send("r");
  ASSERT_TRUE(t.WaitForRow(2, "Line 65")) << t.ScreenText();
  EXPECT_EQ(t.RowText(12).substr(0, 13), "a needle here");
  EXPECT_TRUE(RowLooks(t, 12, 3, 8, kHit));
  EXPECT_TRUE(RowLooks(t, 11, 1, 80, kBody)) << "the page was drawn afresh: no old highlight";

  std::vector<ScreenCell> page = Cells(t);
  t.Send("r");  // no third needle
  ASSERT_TRUE(t.WaitForText("NOT FOUND"));
  EXPECT_TRUE(RowLooks(t, 25, 1, 15, Look{kIndex[0], kIndex[15]})) << "the message in F0h";
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText().find("NOT FOUND") == std::string::npos; }, 6000));
  EXPECT_TRUE(SameCells(page, t)) << "the page and its highlight stay after a failed Repeat";
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(FlowTest, TheHelpBoxCoversThePageAndGivesItBackCellByCell) {
  std::string text = "fHelp test\r";  // printing and export offered
  for (int n = 1; n <= 60; ++n)
    text +=
        ("Line " + std::to_string(n) + " of the page under the help box" + std::string(40, '.')).substr(0, 70) + "\r";
  PtyTerminal t(In(ReaderWith("help", Document{text})));
  ASSERT_TRUE(t.WaitForRow(1, "Help test"));
  t.Send(keys::kPgDn);
  ASSERT_TRUE(t.WaitForRow(2, "Line 23 "));
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("  45 ") != std::string::npos; }));
  std::vector<ScreenCell> before = Cells(t);

  t.Send(keys::kF1);
  ASSERT_TRUE(t.WaitForText("- Press any key to exit help -")) << t.ScreenText();
  EXPECT_EQ(CellsText(t, 4, 36, 8), "- Help -");
  EXPECT_NE(t.RowText(8).find("<P>rint : to send text to printer OR file"), std::string::npos);
  EXPECT_NE(t.RowText(14).find("Home    : go to start of document"), std::string::npos) << "no menu picks";
  EXPECT_TRUE(RowLooks(t, 3, 15, 64, Look{kIndex[15], kIndex[1]}, false)) << "the box in 1Fh";
  EXPECT_TRUE(RowLooks(t, 4, 36, 43, Look{kIndex[14], kIndex[1]})) << "the heading in 1Eh";
  for (int row = 4; row <= 22; ++row) {
    EXPECT_EQ(t.CellAt(row, 14).text, "\u2593") << "the shadow on row " << row;
    EXPECT_TRUE(RowLooks(t, row, 14, 14, Look{kIndex[0], kIndex[7]}));
  }
  EXPECT_TRUE(RowLooks(t, 23, 14, 63, Look{kIndex[0], kIndex[7]}));
  EXPECT_EQ(t.CellAt(23, 64).text, ".") << "the page shows beside the shadow";
  for (int row : {1, 25})
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(t.CellAt(row, c).text, before[(row - 1) * 80 + c - 1].text) << "row " << row << " is not covered";

  t.Send(keys::kUp);  // closes the box and is not taken as a command
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText().find("Press any key") == std::string::npos; }));
  t.Settle(100);
  EXPECT_TRUE(SameCells(before, t));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

// A document that offers export, with a tab, a style run and a link.
std::string ExportDocument() {
  std::string text = "fExport test\r";
  text += "Plain line\r";
  text += "\tTabbed\r";
  text +=
      "A \x03"
      "bold\x04 word\r";
  text +=
      "See 1\x0f"
      "4 for the end\r";
  for (int n = 5; n <= 60; ++n) text += "Line " + std::to_string(n) + "\r";
  return text;
}

std::string ExpectedExport(bool styles, int from, int to) {
  std::vector<std::string> lines = {"Plain line", "        Tabbed",
                                    styles ? "A \x03"
                                             "bold\x04 word"
                                           : "A bold word",
                                    "See 1 for the end"};
  for (int n = 5; n <= 60; ++n) lines.push_back("Line " + std::to_string(n));
  std::string out;
  for (int n = from; n <= to; ++n) out += lines[static_cast<size_t>(n - 1)] + "\r\n";
  return out;
}

TEST_F(FlowTest, ExportsTheDocumentAndTheScreenAndAsksBeforeOverwriting) {
  PtyTerminal t(In(ReaderWith("export", Document{ExportDocument()})));
  ASSERT_TRUE(t.WaitForRow(1, "Export test"));
  EXPECT_NE(t.RowText(25).find("<P>rint"), std::string::npos);
  // The whole document, style characters kept.
  ASSERT_TRUE(AnswerExportQuestions(t, "w", "y"));
  EXPECT_TRUE(t.CursorVisible());
  t.Send("out.txt\r");
  ASSERT_TRUE(t.WaitUntil([&] { return ReadText(dir_ + "/out.txt") == ExpectedExport(true, 1, 60); }))
      << ReadText(dir_ + "/out.txt");
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }));
  EXPECT_FALSE(t.CursorVisible());

  // The screen only, into the same file: refused once, then allowed.
  t.Send(keys::kPgDn);
  ASSERT_TRUE(t.WaitForRow(2, "Line 23"));
  for (const char* overwrite : {"n", "y"}) {
    ASSERT_TRUE(AnswerExportQuestions(t, "s", "n"));
    ASSERT_TRUE(Answer(t, "out.txt\r", "File already exists.  Overwrite ? (Y/N)"));
    t.Send(overwrite);
    ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }));
    t.Settle(200);
    EXPECT_EQ(ReadText(dir_ + "/out.txt"),
              *overwrite == 'n' ? ExpectedExport(true, 1, 60) : ExpectedExport(false, 23, 45))
        << "after answering " << overwrite;
  }

  // A name that cannot be created.
  ASSERT_TRUE(AnswerExportQuestions(t, "w", "n"));
  t.Send("no/such/dir.txt\r");
  ASSERT_TRUE(t.WaitForText("File not found"));
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText().find("File not found") == std::string::npos; }, 6000));
  EXPECT_EQ(t.RowText(2).substr(0, 7), "Line 23") << "the dialog never moves the page";
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(FlowTest, PrintsWithPageHeaderEpsonCodesAndTheEndFill) {
  std::string text =
      "pPrint test\r"
      "First line\r"
      "A \x03"
      "bold\x04 word\r"
      "\tLast line\r";
  PtyTerminal t(In(ReaderWith("print", Document{text})));
  ASSERT_TRUE(t.WaitForRow(1, "Print test"));
  t.Send("p");  // the printer only: no destination question
  ASSERT_TRUE(t.WaitForRow(25, "<S>creen only or <W>hole manuscript ?"));
  t.Send("w");
  ASSERT_TRUE(t.WaitForRow(25, "Printing page length:  66"));
  t.Send("\r");
  ASSERT_TRUE(t.WaitForRow(25, "Pause after each page ? (Y/N)"));
  t.Send("n");
  ASSERT_TRUE(t.WaitForRow(25, "Send standard Epson printer codes ? (Y/N)"));
  t.Send("y");
  std::string expected = std::string(
                             "\x1b"
                             "C") +
                         char(66) + std::string(72, ' ') + "1.\r\n" + "\r\n\r\n\r\n\r\n\r\n" + "First line\r\n" +
                         "A \x1b-\x01"
                         "bold\x1b-" +
                         std::string(1, '\0') + " word\r\n" + "        Last line\r\n";
  for (int n = 3; n < 60; ++n) expected += "\r\n";
  ASSERT_TRUE(t.WaitUntil([&] { return ReadText(dir_ + "/printer") == expected; }))
      << ReadText(dir_ + "/printer").size();
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
