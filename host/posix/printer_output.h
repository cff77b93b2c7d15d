// Where the printer device "LPT1" leads on POSIX and how a print run reaches it: a device or
// file, or a command that takes the run on its standard input (a print spooler). TAVRIN_LPT1
// names it (a value starting with '|' is a command); by default the first of /dev/usb/lp0 and
// /dev/lp0 that exists, else the spooler's default destination through `lp`.
#pragma once
#include <cstdint>
#include <string>

#include "host/posix/child_process.h"
#include "host/posix/output_wait.h"
#include "host/posix/spooler_text.h"

namespace posix {

enum class PrinterKind : uint8_t { Device, Command };

struct PrinterTarget {
  PrinterKind kind = PrinterKind::Device;
  std::string path;      // a device or file; empty: nowhere (never ready)
  std::string command;   // run by /bin/sh -c as written
  bool textJob = false;  // the built-in spooler default: the run goes as text, without codes
};

// The spooler's own command for its default destination (LPDEST or PRINTER, else the
// spooler's). A text job in UTF-8, so that a queue with a driver prints the page as the run
// lays it out; the run's printer codes are left out of it (host/posix/spooler_text.h), since
// the spooler's text filter would print them as letters.
inline constexpr const char* kDefaultSpoolerCommand = "lp -s -o 'document-format=text/plain;charset=utf-8'";

PrinterTarget ResolvePrinter();

// The spooler destination a command prints to: `lp -d NAME` or `lpr -P NAME`; an empty name
// for the spooler's default. False when the command is not the spooler's lp or lpr.
bool SpoolerDestination(const std::string& command, std::string& destination);

// Interrupt 17h status of the target. A command that goes to the spooler is ready when the
// spooler has that destination (or a default one), accepts jobs and is not stopped; its
// answers are bounded in time. Any other command is ready.
uint8_t PrinterTargetStatus(const PrinterTarget& target, const OutputWait& wait);

// One print run to the target. A device gets its bytes as they come; a command gets the
// whole run when it ends, so that a run given up submits nothing. A text job holds the run's
// text; any other target gets the run's bytes exactly.
struct PrinterJob {
  PrinterTarget target;
  int fd = -1;             // the device, or the run held for the command
  bool failed = false;     // a write failed
  std::string kept;        // what the device has not taken yet, sent ahead of the next bytes
  RunningCommand command;  // the command taking the run, once started at the close
  SpoolerTextState text = SpoolerTextState::Text;
};

uint16_t OpenPrinterJob(const PrinterTarget& target, PrinterJob& job);
// Writes the bytes, waiting through `wait` while the device takes none: kDosNotReady after a
// bounded wait, with what the device did not take kept for the next write (one of no bytes
// tries them again).
uint16_t WritePrinterJob(PrinterJob& job, const uint8_t* bytes, uint16_t count, const OutputWait& wait);
// Ends the job. keep: a command gets the run now (its failure is an error, and a run with a
// failed write is not handed over); kDosNotReady while it still runs after a bounded wait,
// the job open for another call. Otherwise a command is never started, or stopped when it
// runs.
uint16_t FinishPrinterJob(PrinterJob& job, bool keep, const OutputWait& wait);
// Closes the job without waiting and without stopping a command that already has the run.
void LeavePrinterJob(PrinterJob& job);

}  // namespace posix
