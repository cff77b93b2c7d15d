// Printing through the system's print spooler: a CUPS server of the test's own (its own
// configuration folder and socket) with a PDF queue, the reader printing to its default
// destination (a text job) and to a destination named in a `|lp` command, and the ready test
// refusing a destination that does not exist, one that rejects jobs, one that is stopped,
// and a spooler without a default.
// The printed PDF is read back as text. Skipped, saying why, where the server cannot run.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* const kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const kPdfConfigFolder = "/etc/cups";  // where the PDF backend reads a queue's settings
constexpr int kServerStartMs = 15000;
constexpr int kPdfMs = 60000;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command line quietly; true when it succeeded.
bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

// A document of numbered lines with a "p" header: the printer only.
std::string SpoolDocument(int lines) {
  std::string text = "pSpooled document\r";
  for (int n = 1; n <= lines; ++n) text += "Spooled line " + std::to_string(n) + "\r";
  return text;
}

class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* needed : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat", "/usr/bin/lp",
                               "/usr/bin/pdftotext", "/usr/lib/cups/backend/cups-pdf", kPdfDriver})
      if (!fs::exists(needed)) GTEST_SKIP() << "no print server here: " << needed << " is missing";
    if (geteuid() != 0 || access(kPdfConfigFolder, W_OK) != 0)
      GTEST_SKIP() << "the PDF queue needs root and a writable " << kPdfConfigFolder;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = ::testing::TempDir() + "tavrin-cups-" + std::to_string(getpid()) + "-" + name;
    queue_ = "tavrin" + std::to_string(getpid());
    fs::remove_all(dir_);
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out", "pdfspool"})
      fs::create_directories(dir_ + "/" + sub);
    fs::permissions(dir_ + "/tmp", fs::perms::all | fs::perms::sticky_bit);
    socket_ = dir_ + "/cups.sock";
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    WriteConfiguration();
    StartServer();
    if (!serverUp_) GTEST_SKIP() << "cupsd did not start here (see " << dir_ << "/log/error_log)";
    ASSERT_TRUE(Succeeds("lpadmin -p " + queue_ + " -v cups-pdf:/" + queue_ + " -P " + kPdfDriver +
                         " -E -o pdftops-renderer-default=pdftocairo"))
        << "the PDF queue";
  }

  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      for (int i = 0; i < 100 && waitpid(server_, nullptr, WNOHANG) == 0; ++i) usleep(50 * 1000);
      if (waitpid(server_, nullptr, WNOHANG) == 0) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
      }
    }
    if (!queue_.empty()) unlink(PdfConfigPath().c_str());
    unsetenv("CUPS_SERVER");
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  std::string PdfConfigPath() const { return std::string(kPdfConfigFolder) + "/cups-pdf-" + queue_ + ".conf"; }

  void WriteConfiguration() const {
    std::ofstream(dir_ + "/cupsd.conf")
        << "Listen " << socket_ << "\n"
        << "LogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(dir_ + "/cups-files.conf")
        << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\n"
        << "CacheDir " << dir_ << "/cache\nStateDir " << dir_ << "/state\n"
        << "TempDir " << dir_ << "/tmp\nAccessLog " << dir_ << "/log/access_log\n"
        << "ErrorLog " << dir_ << "/log/error_log\nPageLog " << dir_
        << "/log/page_log\nLogFilePerm 0644\nUser lp\nGroup lp\nSystemGroup root\n";
    // The PDF backend's settings for this queue only: its files go to the test's folder.
    std::ofstream(PdfConfigPath()) << "Out " << dir_ << "/out\nAnonDirName " << dir_ << "/out\nLog " << dir_
                                   << "/log\nSpool " << dir_ << "/pdfspool\n";
  }

  void StartServer() {
    server_ = fork();
    if (server_ == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s",
            (dir_ + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    uint64_t deadline = NowMs() + kServerStartMs;
    while (NowMs() < deadline && waitpid(server_, nullptr, WNOHANG) == 0) {
      if (Output("lpstat -r 2>/dev/null").find("scheduler is running") != std::string::npos) {
        serverUp_ = true;
        return;
      }
      usleep(100 * 1000);
    }
  }

  Spawn ReaderSpawn(const std::string& document, const std::string& printer) const {
    Spawn s = SpawnOf(ReaderWith("spooler", Document{document}));
    s.env["CUPS_SERVER"] = socket_;
    if (!printer.empty()) s.env["TAVRIN_LPT1"] = printer;
    return s;
  }

  // The first PDF the queue made, as text; empty when none came in time.
  std::string PrintedText() const {
    uint64_t deadline = NowMs() + kPdfMs;
    while (NowMs() < deadline) {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(dir_ + "/out", ignored)) {
        if (entry.path().extension() != ".pdf") continue;
        // The backend writes the file and then gives it its owner and mode: wait for the job's end.
        if (Output("lpstat -o " + queue_ + " 2>/dev/null").empty())
          return Output("pdftotext -layout " + Quoted(entry.path().string()) + " - 2>/dev/null");
      }
      usleep(200 * 1000);
    }
    return "";
  }

  // The names of the PDFs the queue made.
  std::string PdfNames() const {
    std::string names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir_ + "/out", ignored))
      if (entry.path().extension() == ".pdf") names += entry.path().filename().string() + "\n";
    return names;
  }

  bool NoPdfMade() const {
    std::error_code ignored;
    return fs::is_empty(dir_ + "/out", ignored);
  }

  std::string dir_, queue_, socket_;
  pid_t server_ = -1;
  bool serverUp_ = false;
};

// The whole document, no pause, no Epson codes.
bool PrintWhole(PtyTerminal& t, bool pause) {
  return Answer(t, "p", "<S>creen only or <W>hole manuscript ?") && Answer(t, "w", "Printing page length:  66") &&
         Answer(t, "\r", "Pause after each page ? (Y/N)") &&
         Answer(t, pause ? "y" : "n", "Send standard Epson printer codes ? (Y/N)");
}

bool DevicePrinterPresent() { return fs::exists("/dev/usb/lp0") || fs::exists("/dev/lp0"); }

// The default destination gets a text job: the pages as the run lays them out, numbered, the
// style runs and letters of the document as text, and no printer code printed as a letter
// (the "B" of the page-length command), with the Epson codes asked for or not.
class SpoolerDefaultTest : public SpoolerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpoolerDefaultTest, PrintsTheRunAsTextToTheDefaultDestination) {
  if (DevicePrinterPresent()) GTEST_SKIP() << "a printer device is the default here";
  ASSERT_TRUE(Succeeds("lpadmin -d " + queue_));
  std::string document = SpoolDocument(70);
  document.insert(document.find('\r') + 1,
                  "Caf\x82 has \x06"
                  "bold\x05 and \x03under\x04 words\r");
  PtyTerminal t(ReaderSpawn(document, ""));
  ASSERT_TRUE(t.WaitForRow(1, "Spooled document"));
  ASSERT_TRUE(PrintWhole(t, false));
  t.Send(GetParam());
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 20000));
  std::string text = PrintedText();
  size_t first = text.find_first_not_of(" \t\r\n");
  ASSERT_NE(first, std::string::npos) << "no text printed";
  EXPECT_EQ(text.compare(first, 3, "1.\n"), 0) << "the page number comes first:\n" << text;
  EXPECT_NE(text.find("Caf\u00e9 has bold and under words\n"), std::string::npos) << text;
  for (int n : {1, 2, 53, 54, 70})
    EXPECT_NE(text.find("Spooled line " + std::to_string(n) + "\n"), std::string::npos) << n << ":\n" << text;
  size_t sheet = text.find('\f');
  ASSERT_NE(sheet, std::string::npos) << "two pages";
  EXPECT_LT(text.find("Spooled line 53\n"), sheet);
  EXPECT_GT(text.find("Spooled line 54\n"), sheet);
  size_t second = text.find_first_not_of(" \t\r\n", sheet + 1);
  EXPECT_EQ(text.compare(second, 3, "2.\n"), 0) << text.substr(sheet);
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EpsonCodes, SpoolerDefaultTest, ::testing::Values("y", "n"),
                         [](const auto& info) { return std::string(info.param[0] == 'y' ? "Asked" : "NotAsked"); });

// LPDEST names the spooler's destination for the default job: the reader's ready test asks
// for it and the job goes to it, with no system default set.
TEST_F(SpoolerTest, TheDefaultJobGoesToTheDestinationThatLpdestNames) {
  if (DevicePrinterPresent()) GTEST_SKIP() << "a printer device is the default here";
  Spawn s = ReaderSpawn(SpoolDocument(5), "");
  s.env["LPDEST"] = queue_;
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Spooled document"));
  ASSERT_TRUE(PrintWhole(t, false));
  t.Send("y");
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 20000));
  std::string text = PrintedText();
  EXPECT_NE(text.find("Spooled line 5\n"), std::string::npos) << text;
  // The job has the document's title, which the PDF printer names its file by.
  EXPECT_NE(PdfNames().find("Spooled_document"), std::string::npos) << PdfNames();
  EXPECT_EQ(PdfNames().find("stdin"), std::string::npos) << PdfNames();
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

// N at the page-end pause: the job holds the first page, and only it.
TEST_F(SpoolerTest, ARunStoppedAtAPageEndSubmitsWhatWasPrinted) {
  PtyTerminal t(ReaderSpawn(SpoolDocument(70), "|lp -d " + queue_ + " -o document-format=text/plain"));
  ASSERT_TRUE(t.WaitForRow(1, "Spooled document"));
  ASSERT_TRUE(PrintWhole(t, true));
  ASSERT_TRUE(Answer(t, "n", "Continue with next page ? (Y/N)"));
  EXPECT_TRUE(NoPdfMade()) << "nothing reaches the spooler before the run ends";
  t.Send("n");
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 20000));
  std::string text = PrintedText();
  EXPECT_NE(text.find("Spooled line 54\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Spooled line 55\n"), std::string::npos) << text;
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

struct NotReadyCase {
  const char* name;
  const char* printer;                 // TAVRIN_LPT1; "-" for the test queue after `queueCommand`; "" for none
  const char* queueCommand = nullptr;  // what is done to the test queue: cupsreject, cupsdisable
};

void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.name; }

class SpoolerNotReadyTest : public SpoolerTest, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(SpoolerNotReadyTest, ShowsPrinterNotReady) {
  const NotReadyCase& c = GetParam();
  std::string printer = c.printer;
  if (printer.empty() && DevicePrinterPresent()) GTEST_SKIP() << "a printer device is the default here";
  if (printer == "-") {
    ASSERT_TRUE(Succeeds(std::string(c.queueCommand) + " " + queue_));
    printer = "|lp -d " + queue_;
  }
  PtyTerminal t(ReaderSpawn(SpoolDocument(5), printer));
  ASSERT_TRUE(t.WaitForRow(1, "Spooled document"));
  int bells = t.Bells();
  ASSERT_TRUE(Answer(t, "p", "<S>creen only or <W>hole manuscript ?"));
  t.Send("w");
  ASSERT_TRUE(t.WaitForRow(25, "   PRINTER NOT READY", 8000)) << t.RowText(25);
  EXPECT_EQ(t.Bells(), bells + 1);
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 4000));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(NoPdfMade());
}

INSTANTIATE_TEST_SUITE_P(Table, SpoolerNotReadyTest,
                         ::testing::Values(NotReadyCase{"NoSuchDestination", "|lp -d nosuchqueue"},
                                           NotReadyCase{"RejectingJobs", "-", "cupsreject"},
                                           NotReadyCase{"Stopped", "-", "cupsdisable"},
                                           NotReadyCase{"NoDefaultDestination", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
