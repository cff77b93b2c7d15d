// The printer's target, its status and its print runs on POSIX.
#include "host/posix/printer_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/document_block.h"
#include "document/text_codes.h"
#include "host/posix/child_process.h"
#include "host/posix/posix_files.h"
#include "host/posix/printer_device.h"
#include "host/posix/terminal_text.h"
#include "machine/host_services.h"

namespace posix {
namespace {

constexpr int kSpoolerAnswerMs = 3000;  // a spooler that does not answer in time is not ready

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The command's words as the blanks part them, a word in matching quotes without them. No
// stream does the splitting: iostreams would bring the whole locale machinery into the reader.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end == at) break;
    std::string w = text.substr(at, end - at);
    if (w.size() >= 2 && (w.front() == '\'' || w.front() == '"') && w.back() == w.front())
      w = w.substr(1, w.size() - 2);
    words.push_back(w);
    at = end;
  }
  return words;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The value of an option given as "-X value" or "-Xvalue".
std::string OptionValue(const std::vector<std::string>& words, const std::string& option) {
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == option && i + 1 < words.size()) return words[i + 1];
    if (words[i].size() > option.size() && words[i].rfind(option, 0) == 0) return words[i].substr(option.size());
  }
  return "";
}

bool AskSpooler(const std::vector<std::string>& argv, const OutputWait& wait, std::string& answer) {
  return RunForOutput(argv, kSpoolerAnswerMs, wait, answer) == CommandEnd::Succeeded;
}

// The spooler's default destination, without an instance name; empty when it has none.
std::string DefaultDestination(const OutputWait& wait) {
  std::string answer;
  if (!AskSpooler({"lpstat", "-d"}, wait, answer)) return "";
  const std::string prefix = "system default destination: ";
  size_t at = answer.find(prefix);
  if (at == std::string::npos) return "";
  std::string name = answer.substr(at + prefix.size());
  name = name.substr(0, name.find_first_of("/\r\n \t"));
  return name;
}

bool DestinationAccepts(const std::string& destination, const OutputWait& wait) {
  std::string answer;
  if (destination.empty() || !AskSpooler({"lpstat", "-a", destination}, wait, answer)) return false;
  return answer.rfind(destination + " accepting requests", 0) == 0;
}

// A queue that accepts jobs may still be stopped (cupsdisable): it would hold the job without
// a word. Only the spooler's own "disabled" counts; a destination it tells nothing of (a
// class) is not held up by this question.
bool DestinationStopped(const std::string& destination, const OutputWait& wait) {
  std::string answer;
  if (!AskSpooler({"lpstat", "-p", destination}, wait, answer)) return false;
  return answer.rfind("printer " + destination + " disabled", 0) == 0;
}

// The run is held in a file that has no name: nothing of it is left behind.
int OpenHoldingFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/tavrin-print-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

uint16_t WriteToDevice(PrinterJob& job, const uint8_t* bytes, uint16_t count, const OutputWait& wait) {
  uint16_t code = WriteWaiting(job.fd, bytes, count, wait, job.kept);
  if (code != kDosOk && code != kDosNotReady) job.failed = true;
  return code;
}

// Hands the held run to the command, started at the first call; kDosNotReady while it runs.
uint16_t HandToCommand(PrinterJob& job, const OutputWait& wait) {
  if (job.command.pid < 0) {
    if (job.failed) return kDosDiskWriteError;  // a run with holes is not handed to the spooler
    if (lseek(job.fd, 0, SEEK_SET) != 0) return kDosDiskWriteError;
    if (!StartShellCommand(job.target.command, job.fd, job.command)) return kDosDiskWriteError;
  }
  switch (AwaitCommand(job.command, kNotReadyAfterMs, wait)) {
    case CommandEnd::Running: return kDosNotReady;
    case CommandEnd::Succeeded: return kDosOk;
    default: return kDosDiskWriteError;
  }
}

// The document's title as the spooler's job title (lp -t), which the queue and the printed
// file are named by: its glyphs in UTF-8 (never a control character), quoted for the shell.
// Empty for a document without a title; lp then names the job itself.
std::string JobTitleOption() {
  const DocumentBlock& block = Block();
  uint8_t flag = block.DocText[0];
  if (flag != '#' && flag != 'f' && flag != 'p') return "";
  std::vector<uint8_t> title;
  for (uint16_t at = 1; at + 1 < DocLength() && block.DocText[at] != kCR; ++at)
    title.push_back(block.DocText[at] == kTab ? ' ' : block.DocText[at]);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  if (title.empty()) return "";
  TerminalText glyphs;
  glyphs.utf8 = true;
  std::string text = ShownOnTerminal(glyphs, title.data(), title.size());
  std::string quoted = " -t '";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

PrinterTarget ResolvePrinter() {
  PrinterTarget target;
  const char* configured = std::getenv("TAVRIN_LPT1");
  if (configured != nullptr && configured[0] == '|') {
    target.kind = PrinterKind::Command;
    target.command = configured + 1;
    return target;
  }
  target.path = PrinterDevicePath();
  if (!target.path.empty()) return target;
  target.kind = PrinterKind::Command;
  target.command = kDefaultSpoolerCommand + JobTitleOption();
  target.textJob = true;
  return target;
}

bool SpoolerDestination(const std::string& command, std::string& destination) {
  std::vector<std::string> words = Words(command);
  if (words.empty()) return false;
  std::string program = BaseName(words[0]);
  if (program == "lp")
    destination = OptionValue(words, "-d");
  else if (program == "lpr")
    destination = OptionValue(words, "-P");
  else
    return false;
  return true;
}

uint8_t PrinterTargetStatus(const PrinterTarget& target, const OutputWait& wait) {
  if (target.kind == PrinterKind::Device) return PrinterStatus(target.path);
  std::string destination;
  if (!SpoolerDestination(target.command, destination)) return kReadyStatus;
  if (destination.empty()) destination = DefaultDestination(wait);
  bool ready = DestinationAccepts(destination, wait) && !DestinationStopped(destination, wait);
  return ready ? kReadyStatus : kNotReadyStatus;
}

uint16_t OpenPrinterJob(const PrinterTarget& target, PrinterJob& job) {
  job = PrinterJob{};
  job.target = target;
  if (target.kind == PrinterKind::Command) {
    job.fd = OpenHoldingFile();
    return job.fd >= 0 ? static_cast<uint16_t>(kDosOk) : DosErrorFromErrno(errno, true);
  }
  // Non-blocking for good: a device that takes nothing is waited for, not blocked on.
  job.fd = TakeCheckedPipe(target.path);
  if (job.fd < 0)
    job.fd = open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  return job.fd >= 0 ? static_cast<uint16_t>(kDosOk) : DosErrorFromErrno(errno, true);
}

uint16_t WritePrinterJob(PrinterJob& job, const uint8_t* bytes, uint16_t count, const OutputWait& wait) {
  if (job.fd < 0) return kDosInvalidHandle;
  if (job.target.kind == PrinterKind::Device) return WriteToDevice(job, bytes, count, wait);
  if (count == 0) return kDosOk;
  uint16_t code = kDosOk;
  if (job.target.textJob) {
    std::string text = SpoolerText(job.text, bytes, count);
    for (size_t at = 0; at < text.size() && code == kDosOk; at += UINT16_MAX) {
      uint16_t step = static_cast<uint16_t>(std::min<size_t>(text.size() - at, UINT16_MAX));
      code = WriteAll(job.fd, reinterpret_cast<const uint8_t*>(text.data()) + at, step);
    }
  } else {
    code = WriteAll(job.fd, bytes, count);
  }
  if (code != kDosOk) job.failed = true;
  return code;
}

uint16_t FinishPrinterJob(PrinterJob& job, bool keep, const OutputWait& wait) {
  if (job.fd < 0) return kDosInvalidHandle;
  uint16_t code = kDosOk;
  if (job.target.kind == PrinterKind::Command && keep) {
    code = HandToCommand(job, wait);
    if (code == kDosNotReady) return code;
  } else {
    StopCommand(job.command);
  }
  uint16_t closed = ClosePath(job.fd);
  job.fd = -1;
  return code != kDosOk ? code : closed;
}

void LeavePrinterJob(PrinterJob& job) {
  LeaveCommand(job.command);
  if (job.fd >= 0) ClosePath(job.fd);
  job.fd = -1;
}

}  // namespace posix
