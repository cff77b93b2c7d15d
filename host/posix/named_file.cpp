// Opening a file named by the user for the hosts' file services.
#include "host/posix/named_file.h"

#include "host/posix/posix_files.h"

namespace posix {

std::string PathOf(Text name) { return std::string(reinterpret_cast<const char*>(name.chars), name.length); }

uint16_t OpenNamedFile(Text name, HostFileMode mode, ReplacingFile& written, int& readFd) {
  if (mode == HostFileMode::Write) return OpenReplacing(PathOf(name), written);
  return OpenPath(PathOf(name), false, readFd);
}

}  // namespace posix
