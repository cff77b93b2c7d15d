// The printer device on POSIX: its path, its status as the printer BIOS reports it, and a
// print run through the real device path from status test to the last byte.
#include "host/posix/printer_device.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "host/script/script_host.h"
#include "print/print_document.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"

namespace {

using printfx::Header;
using printfx::LineEnds;
using printfx::NumberedLines;
using printfx::PageLengthCommand;

constexpr uint8_t kReadyMask = 0xB8, kReady = 0x90;

bool Ready(uint8_t status) { return (status & kReadyMask) == kReady; }

// The parallel port's status register in the BIOS's order: busy arrives inverted, so its
// bit reads as "not busy" already; acknowledge and error are active low on the port.
TEST(PrinterDeviceTest, MapsPortStatusLinesToBiosBits) {
  struct Row {
    uint8_t port, bios;
  };
  const Row rows[] = {
      {0xD8, 0x90},  // idle, on line, paper, no error: ready
      {0x58, 0x10},  // busy
      {0xF8, 0xB0},  // out of paper
      {0xC8, 0x80},  // off line
      {0xD0, 0x98},  // error line low
      {0x98, 0xD0},  // acknowledge pulse
      {0xDF, 0x90},  // the port's low bits carry no line
      {0x00, 0x48},  // nothing connected
  };
  for (const Row& r : rows) EXPECT_EQ(posix::BiosStatusFromPortLines(r.port), r.bios) << "port " << int(r.port);
}

class PrinterPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TAVRIN_LPT1");
    saved_ = old != nullptr ? old : "";
    hadValue_ = old != nullptr;
  }
  void TearDown() override {
    if (hadValue_) {
      setenv("TAVRIN_LPT1", saved_.c_str(), 1);
    } else {
      unsetenv("TAVRIN_LPT1");
    }
  }
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  printfx::ScratchDirectory dir_;
  std::string saved_;
  bool hadValue_ = false;
};

TEST_F(PrinterPathTest, PathComesFromTheEnvironmentOrTheDefaults) {
  setenv("TAVRIN_LPT1", "/some/printer", 1);
  EXPECT_EQ(posix::PrinterDevicePath(), "/some/printer");
  unsetenv("TAVRIN_LPT1");
  struct stat info;
  std::string expected = stat("/dev/usb/lp0", &info) == 0 ? "/dev/usb/lp0"
                         : stat("/dev/lp0", &info) == 0   ? "/dev/lp0"
                                                          : "";
  EXPECT_EQ(posix::PrinterDevicePath(), expected);
  if (expected.empty()) {
    EXPECT_FALSE(Ready(posix::PrinterStatus(expected))) << "no printer at all";
  }
}

TEST_F(PrinterPathTest, RegularFileIsReadyAndCreatedButNotEmptied) {
  EXPECT_TRUE(Ready(posix::PrinterStatus(Path("new"))));
  EXPECT_TRUE(dir_.Exists("new"));
  dir_.Write("old", "kept");
  EXPECT_TRUE(Ready(posix::PrinterStatus(Path("old"))));
  EXPECT_EQ(dir_.Read("old"), "kept");
}

TEST_F(PrinterPathTest, NotReadyWhenItCannotOpenWithoutBlocking) {
  EXPECT_FALSE(Ready(posix::PrinterStatus(Path("nodir/lp"))));
  EXPECT_FALSE(dir_.Exists("nodir"));
  EXPECT_FALSE(Ready(posix::PrinterStatus(dir_.path())));  // a directory
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(Ready(posix::PrinterStatus(Path("fifo")))) << "a pipe without reader";
  int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(Ready(posix::PrinterStatus(Path("fifo")))) << "a pipe with a reader";
  close(reader);
}

// The answer of `question` asked by the user "nobody" in a child process when the test runs
// as root, who may write any file; by the test's own user otherwise.
bool AskedUnprivileged(const std::function<bool()>& question) {
  if (geteuid() != 0) return question();
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) {
    ADD_FAILURE() << "no unprivileged user \"nobody\" to ask";
    return false;
  }
  uid_t user = nobody->pw_uid;
  gid_t group = nobody->pw_gid;
  pid_t child = fork();
  if (child == 0) {
    bool dropped = setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0;
    _exit(!dropped ? 2 : question() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    ADD_FAILURE() << "the child could not ask as the user nobody";
    return false;
  }
  return WEXITSTATUS(status) == 1;
}

TEST_F(PrinterPathTest, NotReadyWithoutPermission) {
  dir_.Write("locked", "kept");
  ASSERT_EQ(chmod(Path("locked").c_str(), 0400), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);  // the user nobody may reach the file
  EXPECT_FALSE(AskedUnprivileged([&] { return Ready(posix::PrinterStatus(Path("locked"))); }));
  EXPECT_EQ(dir_.Read("locked"), "kept") << "the ready test never empties the file";
  EXPECT_TRUE(AskedUnprivileged([&] { return Ready(posix::PrinterStatus("/dev/null")); })) << "the child can answer";
}

// Through the real device path: the same bytes as the recorder gets, from the start of the
// file, replacing what it held.
TEST_F(PrinterPathTest, PrintRunWritesTheStreamToTheDevicePath) {
  dir_.Write("lp", std::string(5000, '#'));
  setenv("TAVRIN_LPT1", Path("lp").c_str(), 1);
  script::Reset();
  script::UsePrinterDevice(true);
  fixture::SetDocument(fixture::NumberedLines(100, "pTitle\r"));
  script::QueueText("PW\rNY");
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(dir_.Read("lp"), PageLengthCommand(66) + Header(1) + NumberedLines(1, 54) + "\f" + Header(2) +
                                 NumberedLines(55, 100) + LineEnds(14));
}

// A reader of a pipe, such as `cat`, stops at its first end of input: the ready check must
// not give it one before the run has sent its bytes.
TEST_F(PrinterPathTest, APipeReaderGetsTheRunWithNoEndOfInputBeforeIt) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  setenv("TAVRIN_LPT1", Path("fifo").c_str(), 1);
  script::Reset();
  script::UsePrinterDevice(true);
  fixture::SetDocument(fixture::NumberedLines(100, "pTitle\r"));
  std::string got;
  auto drainToEnd = [&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return n == 0;
  };
  bool endBeforeRun = false;
  script::SetOnKeyWait([&] {
    size_t pending = script::PendingKeys();
    if (pending >= 1 && pending <= 3 && drainToEnd()) endBeforeRun = true;  // after the check at W
  });
  script::QueueText("PW\rNY");
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_TRUE(drainToEnd()) << "the run's end closes the pipe";
  close(reader);
  EXPECT_FALSE(endBeforeRun);
  EXPECT_EQ(got, PageLengthCommand(66) + Header(1) + NumberedLines(1, 54) + "\f" + Header(2) + NumberedLines(55, 100) +
                     LineEnds(14));
}

TEST_F(PrinterPathTest, PathThatCannotOpenIsNotReadyAndGetsNothing) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const std::string& name : {std::string("nodir/lp"), std::string("fifo")}) {
    setenv("TAVRIN_LPT1", Path(name).c_str(), 1);
    script::Reset();
    script::UsePrinterDevice(true);
    fixture::SetDocument(fixture::NumberedLines(10, "pTitle\r"));
    std::vector<std::string> messages;
    script::SetOnPause([&] { messages.push_back(script::TextAt(1, 25, 23)); });
    std::string rowAtY;
    script::SetOnKeyWait([&] {
      if (script::PendingKeys() == 1) rowAtY = script::RowText(25);
    });
    script::QueueText("PSY");
    ASSERT_EQ(script::RunProgram(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"   PRINTER NOT READY   "}) << name;
    EXPECT_EQ(script::Bells(), 1u) << name;
    EXPECT_EQ(rowAtY.substr(8, 9), "<P>rint, ") << name << ": the Epson question was not asked";
  }
  EXPECT_FALSE(dir_.Exists("nodir"));
}

// Write failures on the printer do not stop the run; its end says so.
TEST_F(PrinterPathTest, WriteFailuresOnThePrinterAreReportedAtTheEnd) {
  setenv("TAVRIN_LPT1", "/dev/full", 1);
  script::Reset();
  script::UsePrinterDevice(true);
  fixture::SetDocument(fixture::NumberedLines(300, "pTitle\r"));
  std::vector<std::string> messages;
  script::SetOnPause([&] { messages.push_back(script::TextAt(1, 25, 14)); });
  script::QueueText("PW\rNY");
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(messages, std::vector<std::string>{"Printer error "});
  EXPECT_EQ(script::Bells(), 1u);
  EXPECT_EQ(LastPrintJob().PageNumber, 6) << "the run went to the end";
}

}  // namespace
