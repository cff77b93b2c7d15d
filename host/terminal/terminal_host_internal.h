// What the terminal host's sources share among themselves.
#pragma once

namespace terminal {

// Closes the files the program left open, flushing what the system has handed over.
void CloseAllFiles();

// Waits of posix::OutputWait's kind. For a printer that takes nothing: keys are read and the
// signals act meanwhile, and an Esc typed gives up (it stays for the print run to cancel).
bool WaitForPrinter(int fd, short events, int timeoutMs);
// For the command that takes a print run: the same, but an Esc typed is taken, as the cancel
// it means, and the command stopped.
bool WaitForPrinterCommand(int fd, short events, int timeoutMs);
// With the signals only: keys typed meanwhile stay for later.
bool WaitWithSignals(int fd, short events, int timeoutMs);
// No wait at all: gives up at once.
bool NeverWait(int fd, short events, int timeoutMs);

}  // namespace terminal
