#include "tools/tavrin/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Writes the bytes, flushes them to disk and sets the mode; `path` names the output in the
// reasons, since a temporary name means nothing to the user.
bool FillOutput(int fd, const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode, std::string& why) {
  if (!WriteAll(fd, bytes)) {
    why = Reason("cannot write " + path);
    if (errno == EFBIG) why += " (the file-size limit, ulimit -f, is smaller than the reader)";
    return false;
  }
  if (fsync(fd) != 0) {
    why = Reason("cannot flush " + path + " to disk");
    return false;
  }
  if (fchmod(fd, mode) != 0) {
    why = Reason((mode & 0111) != 0 ? "cannot make " + path + " executable" : "cannot set the mode of " + path);
    return false;
  }
  return true;
}

// Holds back the signals that end the program while a temporary file has a name, so that a
// stop never leaves one behind: a signal that comes meanwhile acts when the name is gone.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE})
      sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A temporary name beside the output; the file it names is removed unless Keep() is called.
class TemporaryName {
 public:
  explicit TemporaryName(std::string name) : name_(std::move(name)) {}
  ~TemporaryName() {
    if (!kept_) unlink(name_.c_str());
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  const std::string& Name() const { return name_; }
  void Keep() { kept_ = true; }

 private:
  std::string name_;
  bool kept_ = false;
};

// The temporary files' names: the directory's path, a slash where one is needed, the pattern.
std::string TemporaryPattern(const std::string& path, const std::string& directory) {
  return (path.find('/') == std::string::npos ? "" : directory + "/") + ".tavrin-XXXXXX";
}

// Replaces the X's at the end of `pattern` with random letters and digits.
void FillPattern(std::string& pattern) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char noise[6] = {};
  if (getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise))
    for (size_t i = 0; i < sizeof noise; ++i) noise[i] = static_cast<unsigned char>(rand());
  for (size_t i = 0; i < sizeof noise; ++i) pattern[pattern.size() - sizeof noise + i] = kLetters[noise[i] % 62];
}

// Gives the unnamed file fd a fresh temporary name in the output's directory. False with errno
// set when it cannot be linked there.
bool LinkUnnamed(int fd, std::string& name) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 100; ++tries) {
    FillPattern(name);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool Rename(const std::string& from, const std::string& to, std::string& why) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  why = Reason("cannot write " + to);
  return false;
}

// The reader written where nothing can see it (O_TMPFILE), then named and renamed over the
// target while the ending signals are held: a stop at any time leaves no file behind. False
// with `unnamed` false when the file system has no unnamed files; the caller then writes a
// named temporary file.
bool WriteUnnamed(const std::string& path, const std::string& directory, const std::vector<uint8_t>& bytes, mode_t mode,
                  bool& unnamed, std::string& why) {
  int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  unnamed = fd >= 0;
  if (!unnamed) return false;
  bool ok = FillOutput(fd, path, bytes, mode, why);
  if (ok) {
    SignalsHeld held;
    std::string name = TemporaryPattern(path, directory);
    if (!LinkUnnamed(fd, name)) {
      unnamed = false;  // no /proc, or no links here: a named file may still be made
      ok = false;
    } else {
      TemporaryName temporary(name);
      ok = Rename(temporary.Name(), path, why);
      if (ok) temporary.Keep();
    }
  }
  if (close(fd) != 0 && ok) {
    why = Reason("cannot close " + path);
    ok = false;
  }
  return ok;
}

// The same through a named temporary file, the ending signals held for as long as it exists.
bool WriteNamed(const std::string& path, const std::string& directory, const std::vector<uint8_t>& bytes, mode_t mode,
                std::string& why) {
  SignalsHeld held;
  std::string pattern = TemporaryPattern(path, directory);
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    why = Reason("cannot create a file in " + directory);
    return false;
  }
  TemporaryName temporary(pattern);
  bool ok = FillOutput(fd, path, bytes, mode, why);
  if (close(fd) != 0 && ok) {
    why = Reason("cannot close " + path);
    ok = false;
  }
  if (!ok || !Rename(temporary.Name(), path, why)) return false;
  temporary.Keep();
  return true;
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

// Whether the process belongs to group `gid`, as its own or as a supplementary group.
bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  count = getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

// Whether the permission bits that apply to this user (the owner's, the group's or the
// others') let him write the file. Root is no exception: a file without its write bit for
// him is not replaced, though he could.
bool BitsLetWrite(const struct stat& info) {
  if (info.st_uid == geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (InGroup(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

// A folder where others may make and rename files too: sticky (as /tmp is), or writable by
// its group or by everyone. A file of another user there is his, not ours to replace.
bool IsSharedFolder(const std::string& directory) {
  struct stat info;
  return stat(directory.c_str(), &info) == 0 && (info.st_mode & (S_ISVTX | S_IWGRP | S_IWOTH)) != 0;
}

// Whether the file is the running tavrin program, under any name.
bool IsThisProgram(const struct stat& info) {
  struct stat self;
  return stat("/proc/self/exe", &self) == 0 && self.st_dev == info.st_dev && self.st_ino == info.st_ino;
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why an existing regular file may not be replaced, or an empty text when it may. `subject`
// names it as the message begins: the path, or the link and the file it names.
std::string ReplacementRefusal(const std::string& subject, const std::string& file, const struct stat& info) {
  if (IsThisProgram(info)) return subject + " is the tavrin program itself; name another output";
  if (!BitsLetWrite(info))
    return subject + " is read-only for you (mode " + Octal(info.st_mode) + "); nothing was written";
  if (info.st_uid != geteuid() && IsSharedFolder(DirectoryOf(file)))
    return subject + " belongs to another user, in a folder that others can write too; nothing was written";
  return {};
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

bool ChooseOutputTarget(const std::string& path, bool executable, OutputTarget& target, std::string& why) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    target = {path, LessUmask(executable ? 0777 : 0666)};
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
  std::string subject = path + (written == path ? "" : " names " + written + ", which");
  if (!S_ISREG(info.st_mode)) {
    why = subject + " is " + KindOf(info.st_mode) + ", not a file; nothing was written";
    return false;
  }
  why = ReplacementRefusal(subject, written, info);
  if (!why.empty()) return false;
  mode_t bits = info.st_mode & 0777;
  target = {written, executable ? bits | (bits & 0444) >> 2 : bits & 0666};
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

bool WriteOutputAtomically(const std::string& name, const std::vector<uint8_t>& bytes, bool executable,
                           std::string& why) {
  OutputTarget target;
  if (!ChooseOutputTarget(name, executable, target, why)) return false;
  std::string directory = DirectoryOf(target.path);
  bool unnamed = false;
  if (!WriteUnnamed(target.path, directory, bytes, target.mode, unnamed, why)) {
    if (unnamed) return false;
    why.clear();
    if (!WriteNamed(target.path, directory, bytes, target.mode, why)) return false;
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
