// An export whose name is the terminal itself (/dev/tty): the terminal gets what the screen
// shows, the glyphs of the document's bytes, so that a document's escape sequence (here one
// that would retitle the window) never acts on the terminal; then the reader draws its screen
// again.
#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

TEST(TerminalExportTest, TheTerminalGetsGlyphsAndNoSequence) {
  const std::string text = "fTerminal export\rBefore \x1b]2;PWNED\x07 after\r";
  PtyTerminal t(SpawnOf(ReaderWith("ttyexport", Document{text})));
  ASSERT_TRUE(t.WaitForRow(1, "Terminal export"));
  const int titles = t.TitlesSet();
  const size_t mark = t.BytesWritten();
  ASSERT_TRUE(AnswerExportQuestions(t, "w", "y"));
  ASSERT_TRUE(Answer(t, "/dev/tty\r", "File already exists.  Overwrite ? (Y/N)"));
  t.Send("y");
  ASSERT_TRUE(t.WaitUntil([&] { return t.OutputSince(mark).find(" after\r\n") != std::string::npos; }, 4000));
  const std::string written = t.OutputSince(mark);
  EXPECT_NE(written.find("Before \u2190]2;PWNED\u2022 after\r\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("\x1b]2;PWNED"), std::string::npos);
  EXPECT_EQ(written.find('\x07'), std::string::npos);
  EXPECT_EQ(t.TitlesSet(), titles);
  EXPECT_NE(t.Title(), "PWNED");
  // The reader's own screen comes back whole.
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 4000));
  EXPECT_EQ(t.RowText(1).find("Terminal export"), 0u) << t.ScreenText();
  EXPECT_EQ(t.RowText(2).find("Before \u2190]2;PWNED\u2022 after"), 0u) << t.ScreenText();
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(t.RowText(row).find_first_not_of(' '), std::string::npos) << row;
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
