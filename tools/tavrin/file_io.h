// Whole-file reading and the all-or-nothing write of a made reader.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {

// Bounds of what is read: far above what a document of 20000 characters can take in any
// notation, and above any viewer or reader file.
inline constexpr size_t kMaxDocumentBytes = size_t{4} << 20;
inline constexpr size_t kMaxReaderBytes = size_t{64} << 20;

// Reads the whole file ("-" is standard input). False with the reason in `why` on failure,
// and when the file holds more than `limit` bytes: reading stops there.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& out, std::string& why);

// Where a reader named `path` is written, and its mode.
struct OutputTarget {
  std::string path;  // the file itself: for a symbolic link, the regular file it names
  mode_t mode;
};

// A program (a reader, a .COM) gets mode 0777 less the umask as a new file (0755 under the
// usual 022); an existing regular file, or the one a symbolic link names, keeps its permission
// bits with execute added where read is set. A web page, not `executable`, gets 0666 less the
// umask (0644), or the bits of the file it replaces without execute. Anything else (a device, a FIFO, a socket, a
// directory, a link to one of them or to nothing) is never replaced: false with the reason in `why`. Nor is a file that
// the permission bits do not let this user write (root included), another user's file in a sticky or shared folder, or
// the running tavrin program itself.
bool ChooseOutputTarget(const std::string& path, bool executable, OutputTarget& target, std::string& why);

// Writes `bytes` to the target that ChooseOutputTarget gives for `path` (a program when
// `executable`, a page otherwise) so that the file is
// complete or not there at all: a temporary file in the target's directory is written,
// flushed to disk, given its mode and renamed over the target. It has no name while it is
// written where the file system allows (O_TMPFILE), and the ending signals wait while it has
// one, so that neither a failure nor a stop leaves it behind; the target is then left as it
// was, with the reason in `why`.
bool WriteOutputAtomically(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
                           std::string& why);

// True when both paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tavrin
