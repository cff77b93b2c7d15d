// Commands the printer runs through the shell: the spooler's command that takes a print job
// on its standard input, and the spooler's status questions whose answer is their output.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "host/posix/output_wait.h"

namespace posix {

enum class CommandEnd : unsigned char { Succeeded, Failed, Running, TimedOut };

// A command started and not yet reaped.
struct RunningCommand {
  pid_t pid = -1;
  int pidfd = -1;  // -1 where pidfds are not available: the wait goes in short ticks
};

// Starts `/bin/sh -c command` as it was written, standard input from inputFd (-1: /dev/null),
// its output and errors to /dev/null, in a process group of its own. False when it could not
// be started.
bool StartShellCommand(const std::string& command, int inputFd, RunningCommand& running);
// Waits through `wait` for the command's end, at most boundMs (-1: no bound): Succeeded or
// Failed by its status (the command is reaped), Running when the bound passed or the wait
// handed back first.
CommandEnd AwaitCommand(RunningCommand& running, int boundMs, const OutputWait& wait);
// Stops the command's process group and reaps it.
void StopCommand(RunningCommand& running);
// Lets the command go on alone: nothing waits for it any more.
void LeaveCommand(RunningCommand& running);

// Runs a program (found on PATH) with the arguments in the C locale and gives its standard
// output; at most timeoutMs, after which it is stopped (TimedOut).
CommandEnd RunForOutput(const std::vector<std::string>& argv, int timeoutMs, const OutputWait& wait,
                        std::string& output);

}  // namespace posix
