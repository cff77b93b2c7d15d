// The plain output: the reader's host when its output is not a terminal (or the terminal
// cannot show the screen). The document body goes to the standard output as text, nothing is
// shown, no key is read, and the program's console text goes to the standard error.
#pragma once
#include <cstdint>

namespace terminal {

// Starts by answering --help and --version (on the standard output, exit code 0) and ends
// the program with exit code 2 for a TAVRIN_ADAPTER that names no adapter. The terminal is
// not touched.
void StartPlainHost(int argc, char** argv);
// True once StartPlainHost has run: the plain output is the program's host.
bool PlainHostRunning();
// Ends the plain output with the I/O error code of its writes: exit code 0 when it was all
// written (or its pipe's reader went away, as for a pager), else a message on the standard
// error and exit code 1.
[[noreturn]] void EndPlainOutput(uint16_t ioError);
// The program's own end: its console text, if any, on the standard error.
[[noreturn]] void EndPlainProgram(uint8_t exitCode);

}  // namespace terminal
