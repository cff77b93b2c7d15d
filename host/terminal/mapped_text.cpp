// The terminal host's larger text: mapped from the reader's own file where it lies, with the
// line index that the file carries before it, so that only the pages of the text and of the
// index that are read are ever fetched. Both are asked for only when the block says the text
// follows the program, so a reader whose text fits the block takes no room for them.
#include <bit>

#include "document/larger_text.h"
#include "host/posix/program_text.h"
#include "machine/host_services.h"

static_assert(std::endian::native == std::endian::little, "the carried index is read as it lies: little-endian");

bool HostLargerText(const uint8_t*& text, uint32_t& length, uint32_t*&, CarriedIndex& carried) {
  return posix::MapTrailingTextAndIndex("/proc/self/exe", text, length, carried.entries, carried.lines, carried.codes);
}
