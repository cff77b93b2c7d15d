// Writing a file through a temporary beside it: mkstemp in the target's folder, fsync, rename.
#include "host/posix/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "host/posix/posix_files.h"
#include "screen/host_services.h"

namespace posix {
namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The regular file a commit replaces: the path, or a symlink's target. False when the path is
// something else that exists (written directly) or a dangling link.
bool RegularTarget(const std::string& path, std::string& target, struct stat& info, bool& exists) {
  exists = stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return false;
  struct stat link;
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
    target = path;
    return true;
  }
  if (!exists) return false;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

// Non-blocking for good: a device or pipe that takes nothing is waited for, not blocked on.
uint16_t OpenDirect(const std::string& path, ReplacingFile& file) {
  file.temporary.clear();
  file.target = path;
  uint16_t code = OpenPath(path, true, file.fd);
  if (code != kDosOk) return code;
  int current = fcntl(file.fd, F_GETFL);
  if (current >= 0) fcntl(file.fd, F_SETFL, current | O_NONBLOCK);
  return kDosOk;
}

}  // namespace

uint16_t OpenReplacing(const std::string& path, ReplacingFile& file) {
  file = ReplacingFile{};
  struct stat info {};
  bool exists = false;
  std::string target;
  if (!RegularTarget(path, target, info, exists)) return OpenDirect(path, file);
  // An empty name is no file, as opening it in place would say; never a hidden file in ".".
  if (BaseOf(target).empty()) return DosErrorFromErrno(ENOENT, true);
  // A file the user may not write is not replaced behind its back.
  if (exists && access(target.c_str(), W_OK) != 0) return DosErrorFromErrno(errno, true);
  std::string name = FolderOf(target) + "/." + BaseOf(target) + ".XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    // A folder that takes no new file, around a file that may be written: as before, in place.
    if (exists && (error == EACCES || error == EROFS || error == EPERM)) return OpenDirect(target, file);
    return DosErrorFromErrno(error, true);
  }
  fchmod(fd, exists ? (info.st_mode & 07777) : NewFileMode());
  file.fd = fd;
  file.temporary = name;
  file.target = target;
  return kDosOk;
}

uint16_t WriteReplacing(ReplacingFile& file, const uint8_t* bytes, uint16_t count, const OutputWait& wait) {
  if (file.fd < 0) return kDosInvalidHandle;
  if (!file.temporary.empty()) return WriteAll(file.fd, bytes, count);
  if (file.givenUp) return kDosOk;
  uint16_t code = WriteWaiting(file.fd, bytes, count, wait, file.givenUp);
  return file.givenUp ? static_cast<uint16_t>(kDosOk) : code;
}

uint16_t CommitReplacing(ReplacingFile& file) {
  if (file.fd < 0) return kDosInvalidHandle;
  if (file.temporary.empty()) {
    uint16_t code = ClosePath(file.fd);
    file.fd = -1;
    return code;
  }
  uint16_t code = fsync(file.fd) == 0 ? static_cast<uint16_t>(kDosOk) : DosErrorFromErrno(errno, true);
  uint16_t closed = ClosePath(file.fd);
  file.fd = -1;
  if (code == kDosOk) code = closed;
  if (code == kDosOk && rename(file.temporary.c_str(), file.target.c_str()) != 0) code = DosErrorFromErrno(errno, true);
  if (code != kDosOk) unlink(file.temporary.c_str());
  file.temporary.clear();
  return code;
}

void AbandonReplacing(ReplacingFile& file) {
  if (file.fd >= 0) ClosePath(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
}

}  // namespace posix
