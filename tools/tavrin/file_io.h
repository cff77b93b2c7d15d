// Whole-file reading and the all-or-nothing write of a made reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {

// Reads the whole file ("-" is standard input). False with the reason in `why` on failure.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& why);

// Writes `bytes` to `path` so that the file is complete or not there at all: a temporary file
// in the same directory is written, flushed to disk, given mode 0755 and renamed over `path`.
// On any failure the temporary file is removed, `path` is left as it was, and the reason is
// in `why`.
bool WriteExecutableAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why);

// True when both paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tavrin
