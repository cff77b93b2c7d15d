/*
 * Finds the text through the trailer in the file's last bytes, which holds its length and then its
 * offset, and reads both by position.
 */
#include "host/posix/program_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "document/larger_text.h"

namespace posix {
namespace {

// Reads `count` bytes at `offset` whole; false on an error or a file that ends first.
bool ReadAt(int fd, uint8_t* into, size_t count, off_t offset) {
  while (count > 0) {
    ssize_t got = pread(fd, into, count, offset);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended early; retrying it would loop forever.
    if (got <= 0) return false;
    into += got, count -= static_cast<size_t>(got), offset += got;
  }
  return true;
}

}  // namespace

bool ReadTrailingText(const char* path, uint8_t* table, uint32_t capacity, uint32_t& length) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  uint8_t trailer[kTrailerSize];
  // The size test comes first: a shorter file would give the trailer a negative offset.
  bool ok = fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kTrailerSize) &&
            ReadAt(fd, trailer, kTrailerSize, info.st_size - kTrailerSize) &&
            IsTextTrailer(trailer, static_cast<uint64_t>(info.st_size));
  if (ok) {
    length = ReadLittle32(trailer);
    // Capacity is tested before the read so that it cannot overrun the table; `length` is already
    // set even when this fails.
    ok = length <= capacity && ReadAt(fd, table, length, static_cast<off_t>(ReadLittle32(trailer + 4)));
  }
  close(fd);
  return ok;
}

}  // namespace posix
