// The larger text at the end of a reader's own program file, mapped where it lies
// (document/larger_text.h gives the layout).
#pragma once
#include <cstdint>

namespace posix {

// Maps the text that the trailer at the end of the file at `path` describes, read-only, for the
// rest of the process: only the pages that are read are ever fetched. False when the file
// cannot be read or mapped, or has no valid trailer.
bool MapTrailingText(const char* path, const uint8_t*& text, uint32_t& length);

}  // namespace posix
