// The terminal host's files: paths relative to the working directory, the printer device
// "LPT1" and the standard output, with DOS error codes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include "host/posix/posix_files.h"
#include "host/posix/printer_device.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/locale_text.h"
#include "host/terminal/reader_info.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_host_internal.h"
#include "screen/host_services.h"

namespace terminal {
namespace {

struct OpenFile {
  int fd;
  bool owned;                         // closed on close; the standard output is only flushed
  const HighForms* forms = nullptr;   // code page 437 bytes from 80h written in the locale's set
};

std::map<int16_t, OpenFile> gFiles;
int16_t gNextHandle = 5;  // after the handles DOS gives its standard devices
int gOutputError = 0;        // errno of the failed write to the standard output
bool gOutputGone = false;    // the reader of the standard output's pipe went away

std::string ToString(Text t) { return std::string(reinterpret_cast<const char*>(t.chars), t.length); }

int16_t Keep(int fd, bool owned, const HighForms* forms = nullptr) {
  int16_t handle = gNextHandle++;
  gFiles[handle] = OpenFile{fd, owned, forms};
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

}  // namespace

void CloseAllFiles() {
  for (auto& [handle, file] : gFiles)
    if (file.owned) posix::ClosePath(file.fd);
  gFiles.clear();
}

}  // namespace terminal

using terminal::gFiles;

uint16_t HostOpenFile(HostFileTarget target, Text name, HostFileMode mode, int16_t& handle) {
  bool write = mode == HostFileMode::Write;
  if (target == HostFileTarget::StandardOutput) {
    handle = terminal::Keep(STDOUT_FILENO, false, &terminal::StandardOutputForms());
    return kDosOk;
  }
  std::string path = target == HostFileTarget::Printer ? posix::PrinterDevicePath() : terminal::ToString(name);
  int fd = -1;
  uint16_t code = posix::OpenPath(path, write, fd);
  if (code != kDosOk) return code;
  handle = terminal::Keep(fd, true);
  return kDosOk;
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  auto it = gFiles.find(handle);
  if (it == gFiles.end()) return kDosInvalidHandle;
  if (it->second.forms == nullptr) return posix::WriteAll(it->second.fd, bytes, count);
  return terminal::WriteStandardOutput(it->second, bytes, count);
}

uint16_t HostCloseFile(int16_t handle) {
  auto it = gFiles.find(handle);
  if (it == gFiles.end()) return kDosInvalidHandle;
  terminal::OpenFile file = it->second;
  gFiles.erase(it);
  return file.owned ? posix::ClosePath(file.fd) : static_cast<uint16_t>(kDosOk);
}

bool FileExists(Text name) { return posix::PathExists(terminal::ToString(name)); }

namespace terminal {

void EndPlainOutput(uint16_t ioError) {
  if (ioError != kDosOk) {
    int error = gOutputError != 0 ? gOutputError : EIO;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", ProgramName().c_str(), std::strerror(error));
  }
  Terminate(ioError == kDosOk ? 0 : 1);
}

}  // namespace terminal
