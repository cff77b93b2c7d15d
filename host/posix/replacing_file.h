// A file written as a whole: the bytes go to a temporary file in the same folder, and only a
// commit puts it in place, so that a failed write leaves the old file whole.
#pragma once
#include <cstdint>
#include <string>

#include "host/posix/output_wait.h"
#include "host/posix/terminal_text.h"

namespace posix {

enum class ReplacingWay : uint8_t {
  Temporary,  // written to `temporary`, renamed over `target` by the commit
  Held,       // the folder takes no new file: held in `held`, written over `target` by the commit
  Direct,     // not a regular file (a device, a pipe, a terminal): written as the bytes come
};

struct ReplacingFile {
  int fd = -1;
  ReplacingWay way = ReplacingWay::Direct;
  std::string temporary;
  std::string target;     // the regular file that the commit replaces, or the path written
  std::string held;       // the bytes of a held file
  std::string kept;       // what a direct write has not taken yet, sent ahead of the next bytes
  bool terminal = false;  // a direct write to a terminal: it gets the glyphs of the bytes
  TerminalText shown;
};

// Opens path for writing as a whole. A symlink to a regular file replaces its target; a path
// that exists and is not a regular file (a device, a pipe) is written directly, as before.
// The new file has the old one's permission bits without set-user-ID and set-group-ID, or
// 0666 less the umask. DOS error codes.
uint16_t OpenReplacing(const std::string& path, ReplacingFile& file);
// Writes all bytes. A file written directly is non-blocking and waits through `wait` while
// it takes nothing: kDosNotReady after a bounded wait, with what it did not take kept for the
// next write (one of no bytes tries them again).
uint16_t WriteReplacing(ReplacingFile& file, const uint8_t* bytes, uint16_t count, const OutputWait& wait);
// Puts what was written in place of the target; on failure the target is left as it was.
uint16_t CommitReplacing(ReplacingFile& file);
// Closes and removes the temporary file: the target stays as it was.
void AbandonReplacing(ReplacingFile& file);

}  // namespace posix
