// The printer device path and its status.
#include "host/posix/printer_device.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "host/posix/posix_files.h"

namespace posix {

namespace {
constexpr uint8_t kReadyStatus = 0x90;     // not busy, selected
constexpr uint8_t kNotReadyStatus = 0x08;  // I/O error, busy
}  // namespace

std::string PrinterDevicePath() {
  const char* configured = std::getenv("TAVRIN_LPT1");
  if (configured != nullptr && *configured != '\0') return configured;
  for (const char* candidate : {"/dev/usb/lp0", "/dev/lp0"})
    if (PathExists(candidate)) return candidate;
  return "/dev/lp0";
}

uint8_t PrinterStatus(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_APPEND);
  if (fd < 0) return kNotReadyStatus;
  close(fd);
  return kReadyStatus;
}

}  // namespace posix
