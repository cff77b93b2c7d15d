// The printer's targets on POSIX: which spooler destination a command names, a command that
// gets the whole run only when the run is kept, a device that takes nothing and a wait that
// gives up on it, and the ready test of a spooler that cannot be asked.
#include "host/posix/printer_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/host_services.h"
#include "tests/support/print_streams.h"

namespace {

constexpr uint8_t kReadyMask = 0xB8, kReady = 0x90;

bool Ready(uint8_t status) { return (status & kReadyMask) == kReady; }

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(SpoolerDestinationTest, ReadsTheDestinationOfLpAndLpr) {
  struct Row {
    const char* command;
    bool spooler;
    const char* destination;
  };
  const Row rows[] = {
      {"lp -d office", true, "office"}, {"lp -doffice -n 2", true, "office"},
      {"/usr/bin/lp -s", true, ""},     {"lpr -P 'back room'", true, "'back"},
      {"lpr -Pback", true, "back"},     {"lp -n 2 -d \"hall\"", true, "hall"},
      {"cat > /tmp/out", false, ""},    {"", false, ""},
      {"  lp   -d   x  ", true, "x"},
  };
  for (const Row& r : rows) {
    std::string destination;
    EXPECT_EQ(posix::SpoolerDestination(r.command, destination), r.spooler) << r.command;
    if (r.spooler) {
      EXPECT_EQ(destination, r.destination) << r.command;
    }
  }
}

posix::PrinterTarget Command(const std::string& command) {
  posix::PrinterTarget target;
  target.kind = posix::PrinterKind::Command;
  target.command = command;
  return target;
}

// The command sees the run on its standard input only when the run is kept; a failing
// command is an error.
TEST(PrinterCommandTest, GetsTheWholeRunOnlyWhenKept) {
  printfx::ScratchDirectory dir;
  const std::string run(5000, 'x');
  for (bool keep : {true, false}) {
    posix::PrinterJob job;
    std::string out = dir.path() + (keep ? "/kept" : "/dropped");
    ASSERT_EQ(posix::OpenPrinterJob(Command("cat > '" + out + "'"), job), kDosOk);
    ASSERT_EQ(posix::WritePrinterJob(job, Bytes(run), 3000, posix::PollOnly), kDosOk);
    ASSERT_EQ(posix::WritePrinterJob(job, Bytes(run) + 3000, 2000, posix::PollOnly), kDosOk);
    EXPECT_FALSE(dir.Exists(keep ? "kept" : "dropped")) << "nothing before the run ends";
    EXPECT_EQ(posix::FinishPrinterJob(job, keep, posix::PollOnly), kDosOk);
    EXPECT_EQ(dir.Exists(keep ? "kept" : "dropped"), keep);
    if (keep) {
      EXPECT_EQ(dir.Read("kept"), run);
    }
  }
  posix::PrinterJob job;
  ASSERT_EQ(posix::OpenPrinterJob(Command("cat >/dev/null; exit 3"), job), kDosOk);
  EXPECT_NE(posix::FinishPrinterJob(job, true, posix::PollOnly), kDosOk) << "a failed command";
}

// The command does not inherit what this program ignores: a broken pipe or a file-size limit
// ends it as it would end it run from a shell.
TEST(PrinterCommandTest, RunsWithTheDefaultSignalDispositions) {
  printfx::ScratchDirectory dir;
  auto pipeWas = std::signal(SIGPIPE, SIG_IGN);
  auto sizeWas = std::signal(SIGXFSZ, SIG_IGN);
  posix::PrinterJob job;
  const std::string out = dir.path() + "/ignored";
  ASSERT_EQ(posix::OpenPrinterJob(Command("sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status > '" + out + "'"), job),
            kDosOk);
  EXPECT_EQ(posix::FinishPrinterJob(job, true, posix::PollOnly), kDosOk);
  std::signal(SIGPIPE, pipeWas);
  std::signal(SIGXFSZ, sizeWas);
  const unsigned long long ignored = std::stoull(dir.Read("ignored"), nullptr, 16);
  for (int number : {SIGPIPE, SIGXFSZ}) EXPECT_EQ(ignored >> (number - 1) & 1, 0u) << strsignal(number);
}

// A pipe that is never read: the write waits through the host's wait, and a wait that gives
// up ends the job's writing at once, for this write and every later one.
TEST(PrinterDeviceWaitTest, GivingUpOnAFullPipeEndsTheWriting) {
  printfx::ScratchDirectory dir;
  std::string fifo = dir.path() + "/lp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  posix::PrinterTarget target;
  target.path = fifo;
  posix::PrinterJob job;
  ASSERT_EQ(posix::OpenPrinterJob(target, job), kDosOk);
  int waits = 0;
  auto giveUpSecond = [&](int fd, short events, int) {
    EXPECT_EQ(fd, job.fd);
    EXPECT_EQ(events, POLLOUT);
    return ++waits < 2;
  };
  const std::string chunk(1024, 'a');
  uint16_t code = kDosOk;
  int written = 0;
  for (; written < 100 && code == kDosOk; ++written)
    code = posix::WritePrinterJob(job, Bytes(chunk), 1024, giveUpSecond);
  EXPECT_NE(code, kDosOk);
  EXPECT_EQ(waits, 2);
  EXPECT_TRUE(job.givenUp);
  EXPECT_NE(posix::WritePrinterJob(job, Bytes(chunk), 1, giveUpSecond), kDosOk);
  EXPECT_EQ(waits, 2) << "no more waiting after giving up";
  char buffer[8192];
  ssize_t got = read(reader, buffer, sizeof buffer);
  EXPECT_GE(got, 1024);
  EXPECT_LT(got, written * 1024) << "what the wait gave up was not sent";
  EXPECT_EQ(posix::FinishPrinterJob(job, false, posix::PollOnly), kDosOk);
  close(reader);
}

// A spooler that cannot be asked is not ready; any other command is.
TEST(PrinterCommandTest, ReadyOnlyWhereTheSpoolerSaysSo) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(Ready(posix::PrinterTargetStatus(Command("lp -d office"), posix::PollOnly)));
  EXPECT_FALSE(Ready(posix::PrinterTargetStatus(Command(posix::kDefaultSpoolerCommand), posix::PollOnly)));
  EXPECT_TRUE(Ready(posix::PrinterTargetStatus(Command("cat > /dev/null"), posix::PollOnly)));
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
