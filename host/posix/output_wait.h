// How a host waits while an output, or a command it started, is not done yet: it sleeps until
// the descriptor is ready, and meanwhile takes what else needs it (keys, signals).
#pragma once
#include <functional>

namespace posix {

// Sleeps until fd is ready for the poll events, timeoutMs passed (-1: no limit) or the host
// was called away; the caller looks again either way. False when the user gave up the
// output (Esc during a print run): the caller stops trying.
using OutputWait = std::function<bool(int fd, short events, int timeoutMs)>;

// A plain poll on fd alone: for hosts without keys or signals to take.
bool PollOnly(int fd, short events, int timeoutMs);

}  // namespace posix
