#include "tools/tavrin/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavrin {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a failure here is not worth refusing a written file for.
void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes the bytes, flushes them to disk, sets the mode and closes fd, whatever happens.
bool FillExecutable(int fd, const std::string& temp, const std::vector<uint8_t>& bytes, mode_t mode, std::string& why) {
  bool ok = false;
  if (!WriteAll(fd, bytes))
    why = Reason("cannot write " + temp);
  else if (fsync(fd) != 0)
    why = Reason("cannot flush " + temp + " to disk");
  else if (fchmod(fd, mode) != 0)
    why = Reason("cannot make " + temp + " executable");
  else
    ok = true;
  if (close(fd) != 0 && ok) {
    why = Reason("cannot close " + temp);
    ok = false;
  }
  return ok;
}

bool Rename(const std::string& from, const std::string& to, std::string& why) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  why = Reason("cannot write " + to);
  return false;
}

const char* KindOf(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file that a symbolic link finally names, or false when it names nothing.
bool FollowLink(const std::string& path, std::string& target) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return false;
  target = real;
  std::free(real);
  return true;
}

// What the process's umask leaves of `mode`; reading the umask means setting it, so it is put
// back at once.
mode_t LessUmask(mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
}

std::string Mebibytes(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Reads fd to its end into `out`, or stops once more than `limit` bytes came: a larger input
// cannot be what the caller wants, and reading on would only fill the memory (/dev/zero).
bool ReadUpTo(int fd, const std::string& path, size_t limit, std::string& out, std::string& why) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = Reason("cannot read " + path);
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > limit) {
      why = (path == "-" ? std::string("the standard input") : path) + " is larger than " + Mebibytes(limit) +
            ", more than tavrin reads: no document or reader is that large";
      return false;
    }
  }
}

}  // namespace

bool ChooseOutputTarget(const std::string& path, OutputTarget& target, std::string& why) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    target = {path, LessUmask(0777)};
    return true;  // a new file; a missing folder is reported when the file is created
  }
  std::string written = path;
  if (S_ISLNK(info.st_mode) && (!FollowLink(path, written) || stat(written.c_str(), &info) != 0)) {
    why = path + " is a symbolic link to nothing that can be written; nothing was written";
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    why = path + " is a directory";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = path + (written == path ? "" : " names " + written + ", which") + " is " + KindOf(info.st_mode) +
          ", not a file; nothing was written";
    return false;
  }
  mode_t bits = info.st_mode & 0777;
  target = {written, bits | (bits & 0444) >> 2};
  return true;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string& out, std::string& why) {
  int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    why = Reason("cannot open " + path);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    why = path + " is a directory";
    return false;
  }
  out.clear();
  bool ok = ReadUpTo(fd, path, limit, out, why);
  if (fd != STDIN_FILENO) close(fd);
  return ok;
}

bool WriteExecutableAtomically(const std::string& name, const std::vector<uint8_t>& bytes, std::string& why) {
  OutputTarget target;
  if (!ChooseOutputTarget(name, target, why)) return false;
  const std::string& path = target.path;
  std::string directory = DirectoryOf(path);
  std::string temp = (path.find('/') == std::string::npos ? "" : directory + "/") + ".tavrin-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = Reason("cannot create a file in " + directory);
    return false;
  }
  if (!FillExecutable(fd, temp, bytes, target.mode, why) || !Rename(temp, path, why)) {
    unlink(temp.c_str());
    return false;
  }
  SyncDirectory(directory);
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tavrin
