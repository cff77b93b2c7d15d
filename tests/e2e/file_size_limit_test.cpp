// A limit on the size of the files the reader may write (`ulimit -f`): a write past it fails
// as on a full disk, and the reader lives on. An export stops with "Out of disk space" and
// leaves no file behind, a print run to a file or through a command ends with "Printer
// error", the plain output ends with a message and exit code 1. The terminal is left as it
// was found.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kLimitKiB = 8;  // bash's ulimit -f counts 1,024-byte blocks

// About 16,000 bytes of text: twice the limit.
std::string LargerThanTheLimit(char allow) {
  std::string text = std::string(1, allow) + "Limited files\r";
  for (int n = 1; n <= 400; ++n) text += "Line " + std::to_string(n) + " of a text over the limit\r";
  return text;
}

bool CommandLineShown(const PtyTerminal& t) { return t.RowText(25).find("<F>ind") != std::string::npos; }

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class FileSizeLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "tavrin-fsize-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/tmp");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The reader under the limit, in the test's folder, its temporary files in tmp/ there.
  Spawn Limited(char allow, const std::string& printer = "") const {
    Spawn s;
    s.program = "/bin/bash";
    s.args = {"-c", "ulimit -f " + std::to_string(kLimitKiB) + " && exec \"$0\"",
              ReaderWith(std::string("fsize-") + allow, Document{LargerThanTheLimit(allow)})};
    s.env["TERM"] = "xterm-256color";
    s.env["LANG"] = "C.UTF-8";
    s.env["TMPDIR"] = dir_ + "/tmp";
    if (!printer.empty()) s.env["TAVRIN_LPT1"] = printer;
    s.workingDirectory = dir_;
    return s;
  }

  // After the message the reader goes on, and Esc leaves it with the terminal restored.
  static void GoesOnAndLeaves(PtyTerminal& t) {
    ASSERT_TRUE(t.WaitUntil([&] { return CommandLineShown(t); }, 4000));
    t.Send(keys::kDown);
    ASSERT_TRUE(t.WaitForRow(2, "Line 2 ")) << "the reader goes on";
    t.Send(keys::kEsc);
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_FALSE(t.AltScreen());
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_TRUE(t.ModesRestored());
  }

  std::string dir_;
};

TEST_F(FileSizeLimitTest, AnExportStopsAsOnAFullDiskAndLeavesNothing) {
  const std::string old = "the old text\r\n";
  std::ofstream(dir_ + "/kept.txt") << old;
  for (const char* name : {"new.txt", "kept.txt"}) {
    SCOPED_TRACE(name);
    PtyTerminal t(Limited('f'));
    ASSERT_TRUE(t.WaitForRow(1, "Limited files"));
    int bells = t.Bells();
    ASSERT_TRUE(AnswerExportQuestions(t, "w", "n"));
    if (std::string(name) == "kept.txt") {
      ASSERT_TRUE(Answer(t, "kept.txt\r", "File already exists.  Overwrite ? (Y/N)"));
      t.Send("y");
    } else {
      t.Send(std::string(name) + "\r");
    }
    ASSERT_TRUE(t.WaitForRow(25, "Out of disk space")) << t.RowText(25);
    EXPECT_EQ(t.Bells(), bells + 1);
    GoesOnAndLeaves(t);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"kept.txt", "tmp"})) << "no temporary file stays";
    EXPECT_EQ(ReadText(dir_ + "/kept.txt"), old);
    EXPECT_TRUE(fs::is_empty(dir_ + "/tmp"));
  }
}

// The whole document to the printer: page length 66, no pause, Epson codes.
bool PrintWhole(PtyTerminal& t) {
  return Answer(t, "p", "<S>creen only or <W>hole manuscript ?") && Answer(t, "w", "Printing page length:  66") &&
         Answer(t, "\r", "Pause after each page ? (Y/N)") &&
         Answer(t, "n", "Send standard Epson printer codes ? (Y/N)");
}

TEST_F(FileSizeLimitTest, APrintRunToAFileOrACommandEndsWithPrinterError) {
  const std::string file = dir_ + "/printed";
  const std::string printers[] = {file, "|cat >/dev/null"};
  for (const std::string& printer : printers) {
    SCOPED_TRACE(printer);
    PtyTerminal t(Limited('p', printer));
    ASSERT_TRUE(t.WaitForRow(1, "Limited files"));
    int bells = t.Bells();
    ASSERT_TRUE(PrintWhole(t));
    t.Send("y");
    ASSERT_TRUE(t.WaitForRow(25, "Printer error", 8000)) << t.RowText(25);
    EXPECT_EQ(t.Bells(), bells + 1);
    GoesOnAndLeaves(t);
    EXPECT_TRUE(fs::is_empty(dir_ + "/tmp")) << "the run held for the command is gone";
  }
  EXPECT_EQ(fs::file_size(file), kLimitKiB * 1024u) << "the printer file took what the limit let it";
}

TEST_F(FileSizeLimitTest, ThePlainOutputEndsWithAMessageAndExitCodeOne) {
  std::string reader = ReaderWith("fsize-plain", Document{LargerThanTheLimit('#')});
  std::string out = dir_ + "/out.txt", err = dir_ + "/err.txt";
  std::string command =
      "ulimit -f " + std::to_string(kLimitKiB) + " && exec '" + reader + "' >'" + out + "' 2>'" + err + "'";
  int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << "not ended by the signal of the limit (153)";
  EXPECT_EQ(ReadText(err), "tavrin-e2e-" + std::to_string(getpid()) +
                               "-fsize-plain: cannot write the standard output: File too large\n");
  EXPECT_EQ(fs::file_size(out), kLimitKiB * 1024u);
}

}  // namespace
}  // namespace e2e
