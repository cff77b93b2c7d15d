// A file written as a whole: the bytes go to a temporary file in the same folder, and only a
// commit puts it in place, so that a failed write leaves the old file whole.
#pragma once
#include <cstdint>
#include <string>

#include "host/posix/output_wait.h"

namespace posix {

struct ReplacingFile {
  int fd = -1;
  std::string temporary;  // empty: the path itself is written (a device, a pipe)
  std::string target;     // the regular file that the commit replaces
  bool givenUp = false;   // the user gave up a blocked direct write: the rest is dropped
};

// Opens path for writing as a whole. A symlink to a regular file replaces its target; a path
// that exists and is not a regular file (a device, a pipe) is written directly, as before.
// The new file has the old one's permission bits, or 0666 less the umask. DOS error codes.
uint16_t OpenReplacing(const std::string& path, ReplacingFile& file);
// Writes all bytes. A file written directly is non-blocking and waits through `wait` while
// it takes nothing; when the wait gives up (Esc) the bytes, and all later ones, are dropped
// without an error, as for a cancelled run, which keeps what was written.
uint16_t WriteReplacing(ReplacingFile& file, const uint8_t* bytes, uint16_t count, const OutputWait& wait);
// Puts what was written in place of the target; on failure the target is left as it was.
uint16_t CommitReplacing(ReplacingFile& file);
// Closes and removes the temporary file: the target stays as it was.
void AbandonReplacing(ReplacingFile& file);

}  // namespace posix
