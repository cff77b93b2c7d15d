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
    // Zero means the file ended early; retrying it would loop forever.
    if (got <= 0) return false;
    into += got, count -= static_cast<size_t>(got), offset += got;
  }
  return true;
}

// The pages of the file's bytes from `offset` to `end`, from the page that holds the first;
// null when they cannot be mapped.
const uint8_t* MapBytes(int fd, uint64_t offset, uint64_t end) {
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return nullptr;
  off_t start = static_cast<off_t>(offset) - static_cast<off_t>(offset % static_cast<unsigned long>(pageSize));
  size_t size = static_cast<size_t>(end - start);
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, start);
  if (at == MAP_FAILED) return nullptr;
  return static_cast<const uint8_t*>(at) + (offset - start);
}

// Opens the file and reads its trailer; -1 when it cannot be read or has no valid trailer.
int OpenWithTrailer(const char* path, uint8_t (&trailer)[kTrailerSize]) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kTrailerSize) &&
      ReadAt(fd, trailer, kTrailerSize, info.st_size - kTrailerSize) &&
      IsTextTrailer(trailer, static_cast<uint64_t>(info.st_size)))
    return fd;
  close(fd);
  return -1;
}

}  // namespace

bool MapTrailingTextAndIndex(const char* path, const uint8_t*& text, uint32_t& length, const uint32_t*& entries,
                             uint32_t& lines, const uint8_t*& codes) {
  uint8_t trailer[kTrailerSize], footer[kIndexFooterSize];
  int fd = OpenWithTrailer(path, trailer);
  if (fd < 0) return false;
  uint32_t offset = ReadLittle32(trailer + 4), count = 0, begin = 0;
  bool ok = offset >= kIndexFooterSize && ReadAt(fd, footer, kIndexFooterSize, offset - kIndexFooterSize) &&
            IsIndexFooter(footer, offset, count, begin);
  // One mapping from the index's entries to the text's end; the entries start at a multiple
  // of 4 in the file, and so in the mapping, whose start is a page's.
  uint32_t entriesAt = static_cast<uint32_t>(IndexEntriesAt(begin));
  const uint8_t* mapped = ok ? MapBytes(fd, entriesAt, uint64_t{offset} + ReadLittle32(trailer)) : nullptr;
  close(fd);  // the mapping stays
  if (mapped == nullptr) return false;
  entries = reinterpret_cast<const uint32_t*>(mapped);
  lines = count;
  codes = mapped + (uint64_t{count} + 3) * 4;
  text = mapped + (offset - entriesAt);
  length = ReadLittle32(trailer);
  return true;
}

}  // namespace posix
