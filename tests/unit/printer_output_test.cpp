// The printer's targets on POSIX: which spooler destination a command names, a command that
// gets the whole run only when the run is kept and may still run at the close, a device that
// takes nothing and keeps what it did not take, and the ready test of a spooler that cannot
// be asked.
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

#include "machine/host_services.h"
#include "tests/support/print_streams.h"

namespace {

// Closes the job as the print run does: again while the command still runs.
uint16_t Finish(posix::PrinterJob& job, bool keep) {
  uint16_t code = posix::FinishPrinterJob(job, keep, posix::PollOnly);
  while (code == kDosNotReady) code = posix::FinishPrinterJob(job, keep, posix::PollOnly);
  return code;
}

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
    EXPECT_EQ(Finish(job, keep), kDosOk);
    EXPECT_EQ(dir.Exists(keep ? "kept" : "dropped"), keep);
    if (keep) {
      EXPECT_EQ(dir.Read("kept"), run);
    }
  }
  posix::PrinterJob job;
  ASSERT_EQ(posix::OpenPrinterJob(Command("cat >/dev/null; exit 3"), job), kDosOk);
  EXPECT_NE(Finish(job, true), kDosOk) << "a failed command";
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
  EXPECT_EQ(Finish(job, true), kDosOk);
  std::signal(SIGPIPE, pipeWas);
  std::signal(SIGXFSZ, sizeWas);
  const unsigned long long ignored = std::stoull(dir.Read("ignored"), nullptr, 16);
  for (int number : {SIGPIPE, SIGXFSZ}) EXPECT_EQ(ignored >> (number - 1) & 1, 0u) << strsignal(number);
}

// A pipe that is never read: a write waits through the host's wait, and when the wait hands
// back the write answers not ready with what the pipe did not take kept. Once the pipe is
// read, writes of no bytes send the kept bytes: the reader gets every byte once, in order.
TEST(PrinterDeviceWaitTest, AFullPipeIsNotReadyAndKeepsWhatItDidNotTake) {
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
  auto handBackSecond = [&](int fd, short events, int) {
    EXPECT_EQ(fd, job.fd);
    EXPECT_EQ(events, POLLOUT);
    return ++waits < 2;
  };
  std::string sent;
  uint16_t code = kDosOk;
  for (int n = 0; n < 100 && code == kDosOk; ++n) {
    std::string chunk(1024, static_cast<char>('a' + n % 26));
    sent += chunk;
    code = posix::WritePrinterJob(job, Bytes(chunk), 1024, handBackSecond);
  }
  ASSERT_EQ(code, kDosNotReady);
  EXPECT_EQ(waits, 2) << "the first wait went on, the second handed back";
  EXPECT_FALSE(job.kept.empty());
  EXPECT_FALSE(job.failed) << "not ready is no failure";
  std::string got;
  auto readAll = [&] {
    char buffer[8192];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  };
  for (int tries = 0; tries < 20 && code == kDosNotReady; ++tries) {
    readAll();
    code = posix::WritePrinterJob(job, Bytes(sent), 0, posix::PollOnly);
  }
  EXPECT_EQ(code, kDosOk);
  readAll();
  EXPECT_EQ(got, sent);
  EXPECT_TRUE(job.kept.empty());
  EXPECT_EQ(posix::FinishPrinterJob(job, true, posix::PollOnly), kDosOk);
  close(reader);
}

// The command that takes the run may take its time: the close answers not ready while it
// runs and can be called again until it ends; a job abandoned meanwhile stops the command.
TEST(PrinterCommandTest, ACloseWhileTheCommandRunsIsNotReady) {
  printfx::ScratchDirectory dir;
  const std::string run(3000, 'r');
  posix::PrinterJob job;
  const std::string wait = "while [ ! -e '" + dir.path() + "/go' ]; do sleep 0.02; done; ";
  ASSERT_EQ(posix::OpenPrinterJob(Command(wait + "cat > '" + dir.path() + "/out'"), job), kDosOk);
  ASSERT_EQ(posix::WritePrinterJob(job, Bytes(run), 3000, posix::PollOnly), kDosOk);
  EXPECT_EQ(posix::FinishPrinterJob(job, true, posix::PollOnly), kDosNotReady);
  EXPECT_FALSE(dir.Exists("out"));
  dir.Write("go", "");
  uint16_t code = kDosNotReady;
  for (int tries = 0; tries < 100 && code == kDosNotReady; ++tries)
    code = posix::FinishPrinterJob(job, true, posix::PollOnly);
  EXPECT_EQ(code, kDosOk);
  EXPECT_EQ(dir.Read("out"), run);

  ASSERT_EQ(posix::OpenPrinterJob(Command("echo $$ > '" + dir.path() + "/pid'; exec sleep 30"), job), kDosOk);
  code = kDosOk;
  for (int tries = 0; tries < 100 && !dir.Exists("pid"); ++tries)
    code = posix::FinishPrinterJob(job, true, posix::PollOnly);
  ASSERT_EQ(code, kDosNotReady);
  const pid_t pid = std::stoi(dir.Read("pid"));
  EXPECT_EQ(posix::FinishPrinterJob(job, false, posix::PollOnly), kDosOk);
  EXPECT_NE(kill(pid, 0), 0) << "the command is stopped and reaped";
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
