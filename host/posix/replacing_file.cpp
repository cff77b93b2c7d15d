// Writing a file through a temporary beside it: mkstemp in the target's folder, fsync, rename.
// Where the folder takes no new file, the bytes are held and written over the file at the
// commit, in an order that leaves the old text whole when the disk cannot take the new one.
#include "host/posix/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "codepage/utf8.h"
#include "host/posix/posix_files.h"
#include "machine/host_services.h"

namespace posix {
namespace {

constexpr mode_t kKeptModeBits = 0777;  // never set-user-ID or set-group-ID on a written file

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
  file.way = ReplacingWay::Direct;
  file.target = path;
  uint16_t code = OpenPath(path, true, file.fd);
  if (code != kDosOk) return code;
  int current = fcntl(file.fd, F_GETFL);
  if (current >= 0) fcntl(file.fd, F_SETFL, current | O_NONBLOCK);
  file.terminal = isatty(file.fd) == 1;
  file.shown.utf8 = LocaleIsUtf8();
  return kDosOk;
}

// The file itself, opened without emptying it: nothing of it changes before the commit.
uint16_t OpenHeld(const std::string& target, ReplacingFile& file) {
  file.fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) return DosErrorFromErrno(errno, true);
  file.way = ReplacingWay::Held;
  file.target = target;
  return kDosOk;
}

uint16_t WriteAt(int fd, const char* bytes, size_t count, off_t at) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(fd, bytes + done, count - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return DosErrorFromErrno(n < 0 ? errno : ENOSPC, true);
    done += static_cast<size_t>(n);
  }
  return kDosOk;
}

// The held bytes over the file. What lies beyond the old end is written first: a full disk or
// a file-size limit stops there, the file is cut back and keeps its old text. Then the old
// bytes are overwritten, which takes no new room, and the file is cut to the new length.
uint16_t WriteHeldOver(ReplacingFile& file) {
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return DosErrorFromErrno(errno, true);
  if ((info.st_mode & 07000) != 0 && fchmod(file.fd, info.st_mode & kKeptModeBits) != 0)
    return DosErrorFromErrno(errno, true);
  const size_t oldSize = static_cast<size_t>(info.st_size), newSize = file.held.size();
  if (newSize > oldSize) {
    uint16_t code = WriteAt(file.fd, file.held.data() + oldSize, newSize - oldSize, static_cast<off_t>(oldSize));
    if (code != kDosOk) {
      if (ftruncate(file.fd, static_cast<off_t>(oldSize)) != 0) return DosErrorFromErrno(errno, true);
      return code;
    }
  }
  uint16_t code = WriteAt(file.fd, file.held.data(), std::min(oldSize, newSize), 0);
  if (code != kDosOk) return code;
  if (newSize < oldSize && ftruncate(file.fd, static_cast<off_t>(newSize)) != 0) return DosErrorFromErrno(errno, true);
  return fsync(file.fd) == 0 ? static_cast<uint16_t>(kDosOk) : DosErrorFromErrno(errno, true);
}

uint16_t WriteDirect(ReplacingFile& file, const uint8_t* bytes, size_t count, const OutputWait& wait) {
  return WriteWaiting(file.fd, bytes, count, wait, file.kept);
}

// The last glyph goes only as far as the terminal takes it at once.
bool NoWait(int, short, int) { return false; }

uint16_t WriteText(ReplacingFile& file, const std::string& text, const OutputWait& wait) {
  return WriteDirect(file, reinterpret_cast<const uint8_t*>(text.data()), text.size(), wait);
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
    // A folder that takes no new file, around a file that may be written: over it at the end.
    if (exists && (error == EACCES || error == EROFS || error == EPERM)) return OpenHeld(target, file);
    return DosErrorFromErrno(error, true);
  }
  fchmod(fd, exists ? (info.st_mode & kKeptModeBits) : NewFileMode());
  file.fd = fd;
  file.way = ReplacingWay::Temporary;
  file.temporary = name;
  file.target = target;
  return kDosOk;
}

uint16_t WriteReplacing(ReplacingFile& file, const uint8_t* bytes, uint16_t count, const OutputWait& wait) {
  if (file.fd < 0) return kDosInvalidHandle;
  switch (file.way) {
    case ReplacingWay::Temporary: return WriteAll(file.fd, bytes, count);
    case ReplacingWay::Held: try { file.held.append(reinterpret_cast<const char*>(bytes), count);
      } catch (const std::bad_alloc&) {
        return kDosDiskWriteError;
      }
      return kDosOk;
    case ReplacingWay::Direct:
      if (!file.terminal) return WriteDirect(file, bytes, count, wait);
      return WriteText(file, ShownOnTerminal(file.shown, bytes, count), wait);
  }
  return kDosOk;
}

uint16_t CommitReplacing(ReplacingFile& file) {
  if (file.fd < 0) return kDosInvalidHandle;
  uint16_t code = kDosOk;
  if (file.way == ReplacingWay::Held) code = WriteHeldOver(file);
  if (file.way == ReplacingWay::Direct && file.terminal) code = WriteText(file, EndOfTerminalText(file.shown), NoWait);
  if (code == kDosNotReady) code = kDosOk;  // what the terminal did not take at once is dropped
  if (file.way == ReplacingWay::Temporary && fsync(file.fd) != 0) code = DosErrorFromErrno(errno, true);
  uint16_t closed = ClosePath(file.fd);
  file.fd = -1;
  file.held.clear();
  file.kept.clear();
  if (code == kDosOk) code = closed;
  if (file.way != ReplacingWay::Temporary) return code;
  if (code == kDosOk && rename(file.temporary.c_str(), file.target.c_str()) != 0) code = DosErrorFromErrno(errno, true);
  if (code != kDosOk) unlink(file.temporary.c_str());
  file.temporary.clear();
  return code;
}

void AbandonReplacing(ReplacingFile& file) {
  if (file.fd >= 0) ClosePath(file.fd);
  file.fd = -1;
  file.held.clear();
  file.kept.clear();
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
}

}  // namespace posix
