// POSIX file services with DOS error codes.
#include "host/posix/posix_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "machine/host_services.h"

namespace posix {

uint16_t DosErrorFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    default: return writing ? kDosDiskWriteError : kDosAccessDenied;
  }
}

uint16_t OpenPath(const std::string& path, bool forWrite, int& fd) {
  int flags = forWrite ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
  fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, forWrite);
  // Non-blocking only for the open itself: a slow printer must not lose bytes.
  int current = fcntl(fd, F_GETFL);
  if (current >= 0) fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
  return kDosOk;
}

uint16_t WriteAll(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // an output left non-blocking by another program
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return DosErrorFromErrno(n < 0 ? errno : ENOSPC, true);
    done += static_cast<size_t>(n);
  }
  return kDosOk;
}

uint64_t MonotonicMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

namespace {

constexpr int kBusyRetryMs = 20;  // a device that takes nothing though it polls ready

// True when the device says it takes bytes (a parallel port says so even while busy).
bool PollsWritable(int fd) {
  struct pollfd p = {fd, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

// One try at the bytes: how many the output took in `done`; kDosNotReady when it took the
// rest of them for none within the bound.
uint16_t WriteBounded(int fd, const uint8_t* bytes, size_t count, const OutputWait& wait, size_t& done) {
  const uint64_t deadline = MonotonicMs() + kNotReadyAfterMs;
  done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      uint64_t now = MonotonicMs();
      if (now >= deadline) return kDosNotReady;
      int left = static_cast<int>(deadline - now);
      bool goOn = PollsWritable(fd) ? wait(-1, 0, std::min(left, kBusyRetryMs)) : wait(fd, POLLOUT, left);
      if (!goOn) return kDosNotReady;
      continue;
    }
    return DosErrorFromErrno(n < 0 ? errno : ENOSPC, true);
  }
  return kDosOk;
}

}  // namespace

uint16_t WriteWaiting(int fd, const uint8_t* bytes, size_t count, const OutputWait& wait, std::string& kept) {
  if (!kept.empty()) {
    if (count > 0) kept.append(reinterpret_cast<const char*>(bytes), count);
    bytes = reinterpret_cast<const uint8_t*>(kept.data());
    count = kept.size();
  }
  size_t done = 0;
  uint16_t code = WriteBounded(fd, bytes, count, wait, done);
  if (code == kDosNotReady) {
    std::string rest(reinterpret_cast<const char*>(bytes) + done, count - done);
    kept.swap(rest);
  } else {
    kept.clear();
  }
  return code;
}

uint16_t ClosePath(int fd) {
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace posix
