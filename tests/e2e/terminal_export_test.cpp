// An export whose name is the terminal itself (/dev/tty): the terminal gets what the screen
// shows, the glyphs of the document's bytes, so that a document's escape sequence (here one
// that would retitle the window) never acts on the terminal.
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
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
