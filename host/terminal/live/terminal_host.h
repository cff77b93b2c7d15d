// The terminal host: the emulated PC shown on the user's terminal and fed from its keys.
// With the plain output (plain_host.h) it defines the hooks of host/pc/emulated_pc.h and the
// services of machine/host_services.h for the reader.
#pragma once
#include <cstdint>

namespace terminal {

// Starts by answering --help and --version (on the standard output, exit code 0) and ends
// the program with exit code 2 for a TAVRIN_ADAPTER that names no adapter.
//
// For a terminal on standard output: reads the terminal's capabilities (a built-in xterm
// description for a type without an entry), chooses the adapter, takes the terminal (raw
// mode, signals) and powers on the emulated PC. The screen itself is taken at the first
// presentation. False, with nothing changed, when the terminal cannot show the screen (TERM
// unset or dumb, no cursor addressing): the caller writes plain text instead. Ends the
// program (exit code 1) when there is no terminal to read keys from.
bool StartTerminalHost(int argc, char** argv);

}  // namespace terminal
