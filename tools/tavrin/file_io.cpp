#include "tools/tavrin/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Writes the bytes, flushes them to disk, sets mode 0755 and closes fd, whatever happens.
bool FillExecutable(int fd, const std::string& temp, const std::vector<uint8_t>& bytes, std::string& why) {
  bool ok = false;
  if (!WriteAll(fd, bytes)) why = Reason("cannot write " + temp);
  else if (fsync(fd) != 0) why = Reason("cannot flush " + temp + " to disk");
  else if (fchmod(fd, 0755) != 0) why = Reason("cannot make " + temp + " executable");
  else ok = true;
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

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, std::string& why) {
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
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = Reason("cannot read " + path);
      if (fd != STDIN_FILENO) close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  if (fd != STDIN_FILENO) close(fd);
  return true;
}

bool WriteExecutableAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    why = path + " is a directory";
    return false;
  }
  std::string directory = DirectoryOf(path);
  std::string temp = (path.find('/') == std::string::npos ? "" : directory + "/") + ".tavrin-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = Reason("cannot create a file in " + directory);
    return false;
  }
  if (!FillExecutable(fd, temp, bytes, why) || !Rename(temp, path, why)) {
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
