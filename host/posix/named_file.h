// Files named by the user on POSIX, shared by the terminal and test hosts' file services:
// written as a whole, or opened for reading (the existence test).
#pragma once
#include <cstdint>
#include <string>

#include "host/posix/replacing_file.h"
#include "screen/host_services.h"

namespace posix {

// The path that a file name of the reader stands for, relative to the working directory.
std::string PathOf(Text name);

// Opens name for mode: writing goes to `written` (put in place by its commit), reading
// gives `readFd`. DOS error codes.
uint16_t OpenNamedFile(Text name, HostFileMode mode, ReplacingFile& written, int& readFd);

}  // namespace posix
