// File services on POSIX with DOS-style error codes, shared by the terminal and test hosts.
#pragma once
#include <cstdint>
#include <string>

#include "host/posix/output_wait.h"

namespace posix {

// DOS code for an errno value of a failed open, write or close.
uint16_t DosErrorFromErrno(int error, bool writing);

// Opens path for reading, or for writing (created, or emptied when it exists, mode 0666
// less the umask). Never blocks: a device or pipe that is not ready fails.
uint16_t OpenPath(const std::string& path, bool forWrite, int& fd);
uint16_t WriteAll(int fd, const uint8_t* bytes, uint16_t count);
// Writes all bytes to a non-blocking device or pipe, waiting through `wait` while it takes
// none. A wait that gives up ends the write with givenUp set (and a write error).
uint16_t WriteWaiting(int fd, const uint8_t* bytes, uint16_t count, const OutputWait& wait, bool& givenUp);
uint16_t ClosePath(int fd);
bool PathExists(const std::string& path);

}  // namespace posix
