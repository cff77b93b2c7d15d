// Outputs that take no bytes never hold the reader: a printer pipe that nobody reads (Esc
// cancels the run, Ctrl-C and the signals end the program at once), a terminal whose output
// is stopped (the signals still end it, the modes restored), and a printer whose writes fail
// (the run ends with "Printer error"); an export to such a pipe as well, and a command
// that takes the run and does not end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

// Lines long enough that the run fills a one-page pipe many times over.
std::string LongPrintable() {
  std::string text = "pStalled printer\r";
  for (int n = 1; n <= 400; ++n) text += "Line " + std::to_string(n) + " of a document that fills the pipe\r";
  return text;
}

// Starts a whole-document print run: page length 66, no pause, Epson codes.
bool StartPrintRun(PtyTerminal& t) {
  t.Send("p");
  if (!t.WaitForRow(25, "<S>creen only or <W>hole manuscript ?")) return false;
  t.Send("w");
  if (!t.WaitForRow(25, "Printing page length:  66")) return false;
  t.Send("\r");
  if (!t.WaitForRow(25, "Pause after each page ? (Y/N)")) return false;
  t.Send("n");
  if (!t.WaitForRow(25, "Send standard Epson printer codes ? (Y/N)")) return false;
  t.Send("y");
  return true;
}

bool CommandLineShown(const PtyTerminal& t) { return t.RowText(25).find("<F>ind") != std::string::npos; }

// The key or signal of a case, on a run held by its output: Esc cancels it without
// `cancelSilent`'s message and the reader goes on; Ctrl-C and the signals end the program at
// once. Every way out leaves the terminal restored.
void ActOnStalledRun(PtyTerminal& t, const std::string& action, const char* cancelSilent) {
  if (action == "Esc") {
    t.Send(keys::kEsc);
    ASSERT_TRUE(t.WaitUntil([&] { return CommandLineShown(t); }, 3000)) << "Esc cancels the stalled run";
    t.Settle(300);
    EXPECT_EQ(t.ScreenText().find(cancelSilent), std::string::npos) << "a cancel reports nothing";
    t.Send(keys::kDown);
    ASSERT_TRUE(t.WaitForRow(2, "Line 2 ")) << "the reader goes on";
    t.Send(keys::kEsc);
    EXPECT_EQ(t.WaitExit(3000), 0);
  } else if (action == "CtrlC") {
    t.Send(keys::kCtrlC);
    EXPECT_EQ(t.WaitExit(3000), 255);
  } else {
    int number = action == "Term" ? SIGTERM : action == "HangUp" ? SIGHUP : SIGINT;
    t.Signal(number);
    EXPECT_EQ(t.WaitExit(3000), number == SIGINT ? 255 : 128 + number);
  }
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesRestored());
}

// A printer that is a pipe with a reader that never reads, its buffer one page.
class StalledPrinterTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = ::testing::TempDir() + "tavrin-stalled-" + std::to_string(getpid()) + "-" + name;
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
    fifo_ = dir_ + "/printer";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader_, 0);
    fcntl(reader_, F_SETPIPE_SZ, 4096);
  }
  void TearDown() override {
    if (reader_ >= 0) close(reader_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  Spawn Printing() const {
    Spawn s = SpawnOf(ReaderWith("stalled", Document{LongPrintable()}));
    s.env["TAVRIN_LPT1"] = fifo_;
    return s;
  }

  std::string dir_, fifo_;
  int reader_ = -1;
};

// The run is stalled with the banner on row 25; then the key or signal of the case.
TEST_P(StalledPrinterTest, TheKeyboardAndTheSignalsStillAct) {
  const std::string action = GetParam();
  PtyTerminal t(Printing());
  ASSERT_TRUE(t.WaitForRow(1, "Stalled printer"));
  ASSERT_TRUE(StartPrintRun(t));
  ASSERT_TRUE(t.WaitForRow(25, "  PRINTING (press Esc to cancel)"));
  t.Settle(200);
  ASSERT_FALSE(CommandLineShown(t)) << "the run is held by the pipe";
  ActOnStalledRun(t, action, "Printer error");
}

INSTANTIATE_TEST_SUITE_P(Actions, StalledPrinterTest, ::testing::Values("Esc", "CtrlC", "Term", "HangUp", "Interrupt"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// An export whose name is a FIFO that nobody reads is written directly and stalls: Esc
// cancels it as for the printer, Ctrl-C and SIGTERM end the program at once.
class StalledExportTest : public StalledPrinterTest {};

TEST_P(StalledExportTest, TheKeyboardAndTheSignalsStillAct) {
  const std::string action = GetParam();
  std::string text = LongPrintable();
  text[0] = 'f';  // the document lets the print dialog write to a file
  Spawn s = SpawnOf(ReaderWith("stalledexport", Document{text}));
  s.workingDirectory = dir_;
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Stalled printer"));
  ASSERT_TRUE(AnswerExportQuestions(t, "w", "n"));
  ASSERT_TRUE(Answer(t, "printer\r", "File already exists.  Overwrite ? (Y/N)"));
  t.Send("y");
  t.Settle(300);
  ASSERT_FALSE(CommandLineShown(t)) << "the export is held by the pipe";
  struct stat info {};
  ASSERT_EQ(stat(fifo_.c_str(), &info), 0);
  ASSERT_TRUE(S_ISFIFO(info.st_mode)) << "a FIFO is written, never replaced";
  ActOnStalledRun(t, action, "Out of disk space");
}

INSTANTIATE_TEST_SUITE_P(Actions, StalledExportTest, ::testing::Values("Esc", "CtrlC", "Term"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A command that takes the run and does not end: the close waits for it with the banner
// shown, and Esc cancels the run there as anywhere in it: no message, the command stopped,
// the reader goes on. Ctrl-C ends the program at once.
class StalledCommandTest : public StalledPrinterTest {};

TEST_P(StalledCommandTest, TheKeyboardStillActs) {
  const std::string action = GetParam();
  Spawn s = Printing();
  s.env["TAVRIN_LPT1"] = "|echo $$ > '" + dir_ + "/pid'; exec sleep 60";
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Stalled printer"));
  ASSERT_TRUE(StartPrintRun(t));
  ASSERT_TRUE(t.WaitUntil([&] { return std::ifstream(dir_ + "/pid").peek() != EOF; }, 5000)) << "the command runs";
  pid_t pid = 0;
  std::ifstream(dir_ + "/pid") >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(t.RowText(25).find("PRINTING"), 2u) << "the banner stays while the close waits";
  ActOnStalledRun(t, action, "Printer error");
  if (action == "Esc") {
    EXPECT_NE(kill(pid, 0), 0) << "the command was stopped";
  }
  kill(pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Actions, StalledCommandTest, ::testing::Values("Esc", "CtrlC"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The terminal takes no more output while the reader writes to it: the signals end the
// program at once, with the terminal's modes as they were found.
class StoppedTerminalTest : public ::testing::TestWithParam<int> {};

TEST_P(StoppedTerminalTest, SignalsEndTheProgram) {
  const int number = GetParam();
  PtyTerminal t(SpawnOf(ReaderWith("stopped", Document{NumberedDocument(200)})));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Settle(100);
  t.StopOutput(true);
  t.Send(keys::kPgDn);
  t.Send(keys::kPgDn);
  size_t before = t.BytesWritten();
  t.Settle(300, 600);
  ASSERT_EQ(t.BytesWritten(), before) << "the output is held";
  t.Signal(number);
  int code = t.WaitExit(4000);
  t.StopOutput(false);
  EXPECT_EQ(code, number == SIGINT ? 255 : 128 + number);
  EXPECT_TRUE(t.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedTerminalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM ? "Term" : info.param == SIGHUP ? "HangUp" : "Interrupt";
                         });

// Every write fails: the run still goes to its end, then the bell and "Printer error" for two
// seconds, then the command line.
TEST(PrinterErrorTest, FailedWritesEndWithTheMessageAndTheBell) {
  Spawn s = SpawnOf(ReaderWith("fullprinter", Document{LongPrintable()}));
  s.env["TAVRIN_LPT1"] = "/dev/full";
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Stalled printer"));
  int bells = t.Bells();
  ASSERT_TRUE(StartPrintRun(t));
  ASSERT_TRUE(t.WaitForRow(25, "Printer error "));
  EXPECT_EQ(t.Bells(), bells + 1);
  ASSERT_TRUE(t.WaitUntil([&] { return CommandLineShown(t); }, 4000));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
