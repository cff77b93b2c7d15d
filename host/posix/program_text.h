// The larger text at the end of a reader's own program file, read into a table of the
// caller's (document/larger_text.h gives the layout).
#pragma once
#include <cstdint>

namespace posix {

// Reads the text that the trailer at the end of the file at `path` describes into `table`
// (`capacity` bytes). False, with nothing promised of the table, when the file cannot be read,
// has no valid trailer, or holds a text larger than the table.
bool ReadTrailingText(const char* path, uint8_t* table, uint32_t capacity, uint32_t& length);

}  // namespace posix
