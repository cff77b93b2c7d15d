// Commands on a real terminal: the hardware cursor in the input field, the two-second
// message with keys typed meanwhile, Ctrl-C during it, the terminal's bell, and the help
// box's wait, which sleeps.
#include <fstream>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

std::string Numbered40() { return ReaderWith("numbered40", Document{NumberedDocument(40)}); }

// Processor time of a process, in clock ticks (user and system).
long CpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stol(field);
  return ticks;
}

TEST(InteractionTest, TheCursorShowsInTheFieldWhileEditingOnly) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  EXPECT_FALSE(t.CursorVisible());
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "Find: "));
  EXPECT_TRUE(t.CursorVisible());
  int row, column;
  t.CursorPosition(row, column);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(column, 7);
  t.Send("Line 30");
  t.WaitUntil([&] { return t.RowText(25).rfind("Find: Line 30", 0) == 0; });
  t.CursorPosition(row, column);
  EXPECT_EQ(column, 14) << "the cursor follows the typing";
  t.Send("\r");
  ASSERT_TRUE(t.WaitForRow(12, "Line 30"));
  EXPECT_FALSE(t.CursorVisible());
}

TEST(InteractionTest, KeysTypedDuringAMessageAreHandledAfterIt) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send("fzzz\r");
  ASSERT_TRUE(t.WaitForText("NOT FOUND")) << "the message is on the screen during its pause";
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(24, "Line 24", 6000));
  EXPECT_EQ(t.ScreenText().find("NOT FOUND"), std::string::npos);
  EXPECT_EQ(t.RowText(25).substr(0, 7), " More..");
}

TEST(InteractionTest, AFewKeysTypedDuringAMessageWaitForItsEnd) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send("fzzz\r");
  ASSERT_TRUE(t.WaitForText("NOT FOUND"));
  t.Send(keys::kDown + keys::kDown + keys::kDown);
  t.Settle(1000, 1000);
  EXPECT_NE(t.ScreenText().find("NOT FOUND"), std::string::npos) << "the message keeps its pause";
  EXPECT_EQ(t.RowText(2).substr(0, 6), "Line 1") << "the keys wait for it";
  EXPECT_TRUE(t.WaitForRow(2, "Line 4", 6000)) << "then all three are handled";
}

// R held down after a failed search: each R fails again with its message. The messages end
// early while more keys wait than the keyboard buffer holds, or while an Esc waits.
TEST(InteractionTest, EscActsAtOnceBehindRepeatedFailedSearches) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send("fzzz\r");
  ASSERT_TRUE(t.WaitForText("NOT FOUND"));
  t.Send(std::string(60, 'R') + keys::kEsc);
  EXPECT_EQ(t.WaitExit(15000), 0) << "not 60 messages of two seconds";
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.ModesRestored());
}

// More keys than the reader queues: the rest wait in the terminal, and the Esc after them
// is not lost.
TEST(InteractionTest, NoKeyIsLostPastAFullQueue) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send("fzzz\r");
  ASSERT_TRUE(t.WaitForText("NOT FOUND"));
  t.Send(std::string(6000, 'R') + keys::kEsc);
  EXPECT_EQ(t.WaitExit(20000), 0) << "the Esc after 6000 keys";
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.ModesRestored());
}

TEST(InteractionTest, CtrlCDuringAMessageEndsBeforeTheMessageDoes) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Send("fzzz\r");
  ASSERT_TRUE(t.WaitForText("NOT FOUND"));
  size_t mark = t.BytesWritten();
  t.Send(keys::kCtrlC);
  EXPECT_EQ(t.WaitExit(), 255);
  EXPECT_EQ(t.OutputSince(mark).find("<F>ind"), std::string::npos) << "the command line was not drawn again";
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.ModesRestored());
}

TEST(InteractionTest, AnInvalidLinkRingsTheTerminalsBell) {
  std::string text =
      "#Links\rSee 1\x0f"
      "999 for more\r" +
      NumberedDocument(10).substr(7);
  PtyTerminal t(SpawnOf(ReaderWith("badlink", Document{text})));
  ASSERT_TRUE(t.WaitForRow(2, "See 1 for more"));
  t.Send("1");
  ASSERT_TRUE(t.WaitForText("Invalid line number"));
  EXPECT_EQ(t.Bells(), 1);
}

TEST(InteractionTest, TheHelpBoxWaitsWithoutUsingTheProcessor) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  std::string before = t.ScreenText();
  t.Send(keys::kF1);
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText() != before; })) << "the help box is shown";
  long start = CpuTicks(t.Pid());
  t.Settle(1000, 1000);  // the box stays open for a second
  EXPECT_LE(CpuTicks(t.Pid()) - start, 2) << "ticks of processor time while the box waited";
  t.Send("x");
  t.WaitUntil([&] { return t.ScreenText() == before; });
  EXPECT_EQ(t.ScreenText(), before) << "a key closes the box and the page is back";
}

}  // namespace
}  // namespace e2e
