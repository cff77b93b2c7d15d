// The file services of the POSIX hosts (HostOpenFile and the rest of machine/host_services.h):
// one table of open files for the terminal and the test host alike. A file named by the user
// is written as a whole, the printer "LPT1" is the target that ResolvePrinter names, and the
// standard output, or a printer the host records itself, is a stream that the host serves.
// What differs between the hosts comes in through FileTableHooks.
#pragma once
#include <cstdint>
#include <functional>

#include "host/posix/output_wait.h"

namespace posix {

// An output that the host serves itself. A printer stream may answer kDosNotReady to a write,
// having taken none of its bytes (the table keeps them for the next), or to a kept close
// (called again later, or with keep false).
struct HostStream {
  std::function<void()> open;
  std::function<uint16_t(const uint8_t* bytes, uint16_t count)> write;
  std::function<uint16_t(bool keep)> close;  // keep false: a cancelled run
};

struct FileTableHooks {
  OutputWait waitWriting = PollOnly;     // a device or pipe that takes nothing, for a bounded time
  OutputWait waitClosing = PollOnly;     // a spooler command that takes the run at its close
  OutputWait waitAbandoning = PollOnly;  // the last bytes of a run given up
  HostStream standardOutput;
  // When set and true at the open, the printer is the host's own stream `printer`.
  std::function<bool()> hostPrinter;
  HostStream printer;
  // Asked before each write to a named file or the standard output (not the printer): the
  // code for the write, and in `good` how many of its bytes go through first. kDosOk with
  // all bytes good lets the write go as it is.
  std::function<uint16_t(uint16_t count, uint16_t& good)> failure;
  // Called when an export to a terminal ends: it has written over what the terminal showed.
  std::function<void()> terminalWritten;
};

// The host's hooks, for the files opened from now on; the files open stay in the table.
void SetFileTableHooks(FileTableHooks hooks);
// Closes every file still open without keeping anything half done and without waiting: no
// export is put in place, no spooler job is submitted. For the ways out and a new test.
void CloseAllFiles();

}  // namespace posix
