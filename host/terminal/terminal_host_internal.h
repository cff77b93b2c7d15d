// What the terminal host's sources share among themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace terminal {

// The command-line parameters, without the program name.
std::vector<std::string>& Arguments();
// Closes the files the program left open, flushing what the system has handed over.
void CloseAllFiles();

void WaitForKey();
void PollKeys();
void Idle();
void RingBell();
void Pause(uint16_t milliseconds);
[[noreturn]] void TerminateHost(uint8_t exitCode);

}  // namespace terminal
