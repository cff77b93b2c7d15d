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
// Writes every byte, again after a signal; a non-blocking output that takes nothing is
// waited for (a regular file or a blocking output never asks to).
uint16_t WriteAll(int fd, const uint8_t* bytes, size_t count);
// How long a write waits for a device or pipe that takes nothing before it reports not ready.
inline constexpr int kNotReadyAfterMs = 250;

// Writes `kept` (what an earlier call could not send), then the bytes, to a non-blocking
// device or pipe, waiting through `wait` while it takes none. kDosNotReady when it has not
// taken them all within kNotReadyAfterMs, or the wait handed back: what it has not taken is in `kept`
// for the next call. On a write error `kept` is emptied: those bytes are lost with it.
uint16_t WriteWaiting(int fd, const uint8_t* bytes, size_t count, const OutputWait& wait, std::string& kept);
uint16_t ClosePath(int fd);
uint64_t MonotonicMs();  // the monotonic clock, for the waits' bounds
bool PathExists(const std::string& path);

}  // namespace posix
