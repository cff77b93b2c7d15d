// What the system asks of the host it runs on, beyond the PC's own interfaces
// (machine/pc_interface.h): what a PC program gets from DOS. Files with DOS error codes, the
// pause, the command line and program exit, and the larger text that a POSIX or web reader
// carries after its program. Each host defines every function here (a host of the block
// alone, DOS, leaves out the larger text); the system calls them by these names.
#pragma once
#include <cstdint>

#include "machine/pstring.h"

// DOS-style error codes, as the file services report them (0 = none).
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosDiskWriteError = 101,
  kDosFileNotOpen = 103,
  // Not an error: the output took nothing for a while (a stalled printer, a pipe nobody
  // reads, a spooler command still running). The host keeps what it could not send and the
  // caller tries again; DOS and the web page never report it.
  kDosNotReady = 152,
};

// The longest file name the file services take, in characters (DOS's path limit); the
// system keeps names to it.
inline constexpr uint8_t kFileNameLength = 79;

enum class HostFileTarget : uint8_t {
  Path,            // a file named by the user, relative to the working directory
  Printer,         // the printer device "LPT1"
  StandardOutput,  // the program's standard output
};

// Opens a file for writing (a named file is created, or emptied when it exists); on success
// stores a handle (0 or more) and returns kDosOk.
uint16_t HostOpenFile(HostFileTarget target, Text name, int16_t& handle);
// Writes count bytes; returns kDosOk or an error code (a full disk is kDosDiskWriteError).
// kDosNotReady after a bounded wait: the bytes the output has not taken yet stay with the
// host, ahead of the next write's; a write of no bytes tries them again.
uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count);
// kDosNotReady: the file is still open (the spooler's command still runs, or kept bytes
// wait); the close is called again, or the file abandoned.
uint16_t HostCloseFile(int16_t handle);
// Closes without keeping what can still be taken back: a file written as a whole leaves the
// file it would have replaced as it was, a spooler job is not submitted; what a device was
// sent stays sent. The last bytes go out first as far as the output takes them without
// waiting.
uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count);
// True when something exists at the path, whatever its permissions.
bool FileExists(Text name);

// Waits the given milliseconds. Keys typed meanwhile stay queued.
void PauseMs(uint16_t milliseconds);

// The number of command-line parameters, at most 255.
uint8_t ArgumentCount();
// The n-th parameter (1-based); empty when there is none. Longer ones keep what fits.
void ArgumentText(uint8_t n, String255& text);

// The program's exit codes.
inline constexpr uint8_t kExitOk = 0;
inline constexpr uint8_t kExitRefusedParameter = 2;
inline constexpr uint8_t kExitBreak = 255;

// Ends the program with the exit code.
[[noreturn]] void Terminate(uint8_t exitCode);

// A line index that came with the larger text (a program file carries one): its entries 0 to
// lines + 2 and its code bits (bits 0 to lines + 2), as the file holds them, not yet checked.
struct CarriedIndex {
  const uint32_t* entries = nullptr;
  uint32_t lines = 0;
  const uint8_t* codes = nullptr;
};

// The larger text as the host has it (POSIX, web and Windows hosts): where it lies, its
// length, and either the line index that came with it (`carried`) or a table to build one in
// (`index`, kLargerIndexEntries positions), which the host keeps for as long as the text.
// Asked once by start-up when the block says the text follows the program, so that a reader
// whose text fits the block takes no room for either. False when the host has none, the file
// does not hold it whole, or there is no room for the index. Hosts of the block alone (DOS)
// never define it and are never asked.
bool HostLargerText(const uint8_t*& text, uint32_t& length, uint32_t*& index, CarriedIndex& carried);
