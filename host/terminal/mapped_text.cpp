// The terminal host's larger text: mapped from the reader's own file where it lies, and a
// table for its line index mapped beside it. Both are asked for only when the block says the
// text follows the program, so a reader whose text fits the block takes no room for them; the
// text's pages are fetched as they are read, the index's as the lines fill them.
#include <sys/mman.h>

#include "document/larger_text.h"
#include "host/posix/program_text.h"

bool HostLargerText(const uint8_t*& text, uint32_t& length, uint32_t*& index) {
  if (!posix::MapTrailingText("/proc/self/exe", text, length)) return false;
  void* table = mmap(nullptr, kLargerIndexEntries * sizeof(uint32_t), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (table == MAP_FAILED) return false;
  index = static_cast<uint32_t*>(table);
  return true;
}
