// Commands the printer runs through the shell: the spooler's command that takes a print job
// on its standard input, and the spooler's status questions whose answer is their output.
#pragma once
#include <string>
#include <vector>

#include "host/posix/output_wait.h"

namespace posix {

enum class CommandEnd : unsigned char { Succeeded, Failed, GivenUp, TimedOut };

// Runs `/bin/sh -c command` as it was written, standard input from inputFd (-1: /dev/null),
// its output and errors to /dev/null, in a process group of its own, and waits for its end
// through `wait`. When the wait gives up, the command's group is stopped (GivenUp).
CommandEnd RunShellCommand(const std::string& command, int inputFd, const OutputWait& wait);

// Runs a program (found on PATH) with the arguments in the C locale and gives its standard
// output; at most timeoutMs, after which it is stopped (TimedOut).
CommandEnd RunForOutput(const std::vector<std::string>& argv, int timeoutMs, const OutputWait& wait,
                        std::string& output);

}  // namespace posix
