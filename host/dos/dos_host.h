// The host's start and the interrupt vectors it changes (dos_host.cpp), for the entry point
// and the test build's exit.
#pragma once

namespace dos {

// Start-up of the host: the command tail, the break and critical-error handlers.
void StartHost();
// Puts back the vectors that the host changed; DOS restores 23h and 24h itself, not 1Bh.
void RestoreVectors();

}  // namespace dos
