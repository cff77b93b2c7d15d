// What the terminal host's sources share among themselves.
#pragma once

namespace terminal {

// Closes the files the program left open, flushing what the system has handed over.
void CloseAllFiles();

}  // namespace terminal
