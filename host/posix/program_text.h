// The larger text at the end of a reader's own program file, mapped where it lies
// (document/larger_text.h gives the layout).
#pragma once
#include <cstdint>

namespace posix {

// Maps the text that the trailer at the end of the file at `path` describes, read-only, for the
// rest of the process, with the line index that the file carries just before the text: its
// entries and code bits, sized as its footer says (the footer's own checks passed; the entries
// are checked by the system). Only the pages that are read are ever fetched. False when the
// file cannot be read or mapped, or has no valid trailer or index footer.
bool MapTrailingTextAndIndex(const char* path, const uint8_t*& text, uint32_t& length, const uint32_t*& entries,
                             uint32_t& lines, const uint8_t*& codes);

}  // namespace posix
