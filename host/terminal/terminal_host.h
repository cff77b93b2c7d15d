// The terminal host: the emulated PC shown on the user's terminal and fed from its keys.
// It defines the hooks of host/pc/emulated_pc.h and the services of screen/host_services.h.
#pragma once

namespace terminal {

// For a terminal on standard output: chooses the adapter, reads the terminal's capabilities,
// takes the terminal (raw mode, signals) and powers on the emulated PC. The screen itself is
// taken at the first presentation. Ends the program (exit code 1) when there is no usable
// terminal.
void StartTerminalHost(int argc, char** argv);
// For output that is not a terminal: the terminal is not touched, nothing is shown, and the
// program's console text goes to the standard error.
void StartPlainHost(int argc, char** argv);

}  // namespace terminal
