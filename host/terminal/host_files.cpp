// The terminal host's files: paths relative to the working directory (written as a whole),
// the printer device "LPT1" and the standard output, with DOS error codes.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "host/posix/named_file.h"
#include "host/posix/posix_files.h"
#include "host/posix/printer_output.h"
#include "host/posix/replacing_file.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/locale_text.h"
#include "host/terminal/reader_info.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_host_internal.h"
#include "screen/host_services.h"

namespace terminal {
namespace {

// An open file: the standard output, a file named by the user (written as a whole, read
// for the existence test), or the printer's run.
struct OpenFile {
  enum class Kind : uint8_t { StandardOutput, Replacing, Reading, Printer } kind;
  int fd = -1;                       // the standard output, or a file opened for reading
  const HighForms* forms = nullptr;  // code page 437 bytes from 80h written in the locale's set
  posix::ReplacingFile file;
  posix::PrinterJob job;
};

std::map<int16_t, OpenFile> gFiles;
int16_t gNextHandle = 5;   // after the handles DOS gives its standard devices
int gOutputError = 0;      // errno of the failed write to the standard output
bool gOutputGone = false;  // the reader of the standard output's pipe went away

int16_t Keep(OpenFile file) {
  int16_t handle = gNextHandle++;
  gFiles[handle] = std::move(file);
  return handle;
}

// Piped or redirected text is read by programs of this locale, as a pager's would be.
const HighForms& StandardOutputForms() {
  static const HighForms forms = FormsIn(LocaleCharset());
  return forms;
}

// A pipe whose reader went away (as `reader | head` leaves it) ends the output quietly, as
// for a pager; any other failure is kept for the message at the end.
uint16_t WriteStandardOutput(const OpenFile& file, const uint8_t* bytes, uint16_t count) {
  if (gOutputGone) return kDosOk;
  std::string text = WithForms(*file.forms, bytes, count);
  errno = 0;
  uint16_t code =
      posix::WriteAll(file.fd, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
  if (code == kDosOk) return kDosOk;
  if (errno == EPIPE) {
    gOutputGone = true;
    return kDosOk;
  }
  gOutputError = errno != 0 ? errno : ENOSPC;
  return code;
}

uint16_t OpenNamed(Text name, HostFileMode mode, int16_t& handle) {
  OpenFile file{};
  file.kind = mode == HostFileMode::Write ? OpenFile::Kind::Replacing : OpenFile::Kind::Reading;
  uint16_t code = posix::OpenNamedFile(name, mode, file.file, file.fd);
  if (code == kDosOk) handle = Keep(std::move(file));
  return code;
}

// keep false: an export is not put in place, a spooler job is not submitted.
uint16_t CloseOpen(OpenFile& file, bool keep) {
  switch (file.kind) {
    case OpenFile::Kind::StandardOutput: return kDosOk;
    case OpenFile::Kind::Reading: return posix::ClosePath(file.fd);
    case OpenFile::Kind::Replacing:
      if (keep) return posix::CommitReplacing(file.file);
      posix::AbandonReplacing(file.file);
      return kDosOk;
    case OpenFile::Kind::Printer: return posix::FinishPrinterJob(file.job, keep, WaitForPrinterCommand);
  }
  return kDosOk;
}

}  // namespace

// A way out with files still open keeps nothing half done: no export is put in place and no
// spooler job is submitted.
void CloseAllFiles() {
  for (auto& [handle, file] : gFiles) {
    if (file.kind == OpenFile::Kind::Printer)
      posix::FinishPrinterJob(file.job, false, NeverWait);
    else
      CloseOpen(file, false);
  }
  gFiles.clear();
}

}  // namespace terminal

using terminal::gFiles;

uint16_t HostOpenFile(HostFileTarget target, Text name, HostFileMode mode, int16_t& handle) {
  using terminal::OpenFile;
  if (target == HostFileTarget::StandardOutput) {
    OpenFile file{};
    file.kind = OpenFile::Kind::StandardOutput;
    file.fd = STDOUT_FILENO;
    file.forms = &terminal::StandardOutputForms();
    handle = terminal::Keep(std::move(file));
    return kDosOk;
  }
  if (target == HostFileTarget::Printer) {
    OpenFile file{};
    file.kind = OpenFile::Kind::Printer;
    uint16_t code = posix::OpenPrinterJob(posix::ResolvePrinter(), file.job);
    if (code == kDosOk) handle = terminal::Keep(std::move(file));
    return code;
  }
  return terminal::OpenNamed(name, mode, handle);
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  using terminal::OpenFile;
  auto it = gFiles.find(handle);
  if (it == gFiles.end()) return kDosInvalidHandle;
  OpenFile& file = it->second;
  switch (file.kind) {
    case OpenFile::Kind::StandardOutput: return terminal::WriteStandardOutput(file, bytes, count);
    case OpenFile::Kind::Reading: return kDosAccessDenied;
    case OpenFile::Kind::Replacing: return posix::WriteReplacing(file.file, bytes, count, terminal::WaitForPrinter);
    case OpenFile::Kind::Printer: return posix::WritePrinterJob(file.job, bytes, count, terminal::WaitForPrinter);
  }
  return kDosOk;
}

uint16_t HostCloseFile(int16_t handle) {
  auto it = gFiles.find(handle);
  if (it == gFiles.end()) return kDosInvalidHandle;
  terminal::OpenFile file = std::move(it->second);
  gFiles.erase(it);
  return terminal::CloseOpen(file, true);
}

// The last bytes go to the printer only as far as it takes them at once.
uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count) {
  using terminal::OpenFile;
  auto it = gFiles.find(handle);
  if (it == gFiles.end()) return kDosInvalidHandle;
  OpenFile file = std::move(it->second);
  gFiles.erase(it);
  if (count > 0 && file.kind == OpenFile::Kind::Printer)
    posix::WritePrinterJob(file.job, lastBytes, count, terminal::NeverWait);
  else if (count > 0 && file.kind == OpenFile::Kind::Replacing)
    posix::WriteReplacing(file.file, lastBytes, count, terminal::NeverWait);
  if (file.kind == OpenFile::Kind::Printer) return posix::FinishPrinterJob(file.job, false, terminal::NeverWait);
  return terminal::CloseOpen(file, false);
}

bool FileExists(Text name) { return posix::PathExists(posix::PathOf(name)); }

namespace terminal {

void EndPlainOutput(uint16_t ioError) {
  if (ioError != kDosOk) {
    int error = gOutputError != 0 ? gOutputError : EIO;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", ProgramName().c_str(), std::strerror(error));
  }
  Terminate(ioError == kDosOk ? 0 : 1);
}

}  // namespace terminal
