#include "host/posix/program_text.h"

#include <fcntl.h>
#include <sys/mman.h>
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
    if (got <= 0) return false;
    into += got, count -= static_cast<size_t>(got), offset += got;
  }
  return true;
}

// The text's pages, from the page that holds its first byte; null when they cannot be mapped.
const uint8_t* MapText(int fd, uint32_t offset, uint32_t length) {
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return nullptr;
  off_t start = static_cast<off_t>(offset) - static_cast<off_t>(offset % static_cast<unsigned long>(pageSize));
  size_t size = static_cast<size_t>(offset - start) + length;
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, start);
  if (at == MAP_FAILED) return nullptr;
  return static_cast<const uint8_t*>(at) + (offset - start);
}

}  // namespace

bool MapTrailingText(const char* path, const uint8_t*& text, uint32_t& length) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  uint8_t trailer[kTrailerSize];
  bool ok = fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kTrailerSize) &&
            ReadAt(fd, trailer, kTrailerSize, info.st_size - kTrailerSize) &&
            IsTextTrailer(trailer, static_cast<uint64_t>(info.st_size));
  const uint8_t* mapped = ok ? MapText(fd, ReadLittle32(trailer + 4), ReadLittle32(trailer)) : nullptr;
  close(fd);  // the mapping stays
  if (mapped == nullptr) return false;
  text = mapped;
  length = ReadLittle32(trailer);
  return true;
}

}  // namespace posix
