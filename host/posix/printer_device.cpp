// The printer device path and its status. The status check opens the path without blocking
// and closes it again (a pipe it keeps for the run); it writes nothing and empties nothing.
#include "host/posix/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

#include "host/posix/posix_files.h"

namespace posix {

namespace {

// The port's status lines as the BIOS reports them. The busy line comes inverted from the
// hardware, so its bit already reads as "not busy"; acknowledge and error are active low
// on the port and active high in the BIOS. The port's low three bits carry no line.
constexpr uint8_t kPortLines = LP_PBUSY | LP_PACK | LP_POUTPA | LP_PSELECD | LP_PERRORP;
constexpr uint8_t kActiveLowLines = LP_PACK | LP_PERRORP;

bool IsParallelPort(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) == LP_MAJOR;
}

bool IsPipe(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// The pipe kept by the last ready check, with its path.
struct CheckedPipe {
  std::string path;
  int fd = -1;
};
CheckedPipe gCheckedPipe;

void ReleaseCheckedPipe() {
  if (gCheckedPipe.fd >= 0) close(gCheckedPipe.fd);
  gCheckedPipe = CheckedPipe{};
}

}  // namespace

uint8_t BiosStatusFromPortLines(uint8_t portStatus) {
  return static_cast<uint8_t>((portStatus & kPortLines) ^ kActiveLowLines);
}

std::string PrinterDevicePath() {
  const char* configured = std::getenv("TAVRIN_LPT1");
  if (configured != nullptr && *configured != '\0') return configured;
  for (const char* candidate : {"/dev/usb/lp0", "/dev/lp0"})
    if (PathExists(candidate)) return candidate;
  return "";  // never a default that a status check could create as a file
}

uint8_t PrinterStatus(const std::string& path) {
  // O_NONBLOCK: a pipe without reader fails at once, and the parallel-port driver opens
  // even an off-line printer so that its status can be read.
  ReleaseCheckedPipe();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return kNotReadyStatus;
  uint8_t status = kReadyStatus;
  int lines = 0;
  if (IsParallelPort(fd) && ioctl(fd, LPGETSTATUS, &lines) == 0)
    status = BiosStatusFromPortLines(static_cast<uint8_t>(lines));
  if (IsPipe(fd))
    gCheckedPipe = CheckedPipe{path, fd};
  else
    close(fd);
  return status;
}

int TakeCheckedPipe(const std::string& path) {
  if (gCheckedPipe.fd < 0 || gCheckedPipe.path != path) return -1;
  int fd = gCheckedPipe.fd;
  gCheckedPipe = CheckedPipe{};
  return fd;
}

}  // namespace posix
