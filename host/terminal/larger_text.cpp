// The terminal host's larger text: read once from the reader's own file into a static table
// the size of the larger form's limit. The table is zero-initialised data, so it takes no room
// in the file, and only the pages that a text fills are ever touched.
#include "document/larger_text.h"

#include "host/posix/program_text.h"

namespace {

uint8_t gLargerText[kLargerTextSize];

}  // namespace

bool HostLargerText(const uint8_t*& text, uint32_t& length) {
  if (!posix::ReadTrailingText("/proc/self/exe", gLargerText, kLargerTextSize, length)) return false;
  text = gLargerText;
  return true;
}
