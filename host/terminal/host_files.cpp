// The terminal host's files: paths relative to the working directory, the printer device
// "LPT1" and the standard output, with DOS error codes.
#include <map>
#include <string>
#include <unistd.h>

#include "codepage/utf8.h"
#include "host/posix/posix_files.h"
#include "host/posix/printer_device.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/terminal_host_internal.h"
#include "screen/host_services.h"

namespace terminal {
namespace {

struct OpenFile {
  int fd;
  bool owned;     // closed on close; the standard output is only flushed
  bool toUtf8 = false;  // code page 437 bytes above 127 become their UTF-8 characters
};

std::map<int16_t, OpenFile> gFiles;
int16_t gNextHandle = 5;  // after the handles DOS gives its standard devices

std::string ToString(Text t) { return std::string(reinterpret_cast<const char*>(t.chars), t.length); }

int16_t Keep(int fd, bool owned, bool toUtf8 = false) {
  int16_t handle = gNextHandle++;
  gFiles[handle] = OpenFile{fd, owned, toUtf8};
  return handle;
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
    // Piped or redirected text is read by programs of this locale, as a pager's would be.
    handle = terminal::Keep(STDOUT_FILENO, false, terminal::LocaleIsUtf8());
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
  if (!it->second.toUtf8) return posix::WriteAll(it->second.fd, bytes, count);
  std::string text = Cp437TextToUtf8(bytes, count);
  return posix::WriteAll(it->second.fd, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
}

uint16_t HostCloseFile(int16_t handle) {
  auto it = gFiles.find(handle);
  if (it == gFiles.end()) return kDosInvalidHandle;
  terminal::OpenFile file = it->second;
  gFiles.erase(it);
  return file.owned ? posix::ClosePath(file.fd) : static_cast<uint16_t>(kDosOk);
}

bool FileExists(Text name) { return posix::PathExists(terminal::ToString(name)); }
