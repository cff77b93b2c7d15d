// The test host: keys from a script, a virtual clock, the screen readable cell by cell, a
// printer that records its bytes and can report not ready, files that fail on request.
// A test runs the real program in-process: the program's exit becomes a ProgramExit
// exception, and a wait for a key after the script has run out a ScriptEnded exception.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/pc/emulated_pc.h"
#include "machine/key_codes.h"
#include "page/viewer_state.h"

namespace script {

struct Key {
  uint8_t scan = 0;
  uint8_t character = 0;
};

// Keys as the keyboard BIOS gives them (their codes: machine/key_codes.h).
Key Char(uint8_t c);         // a plain key
Key Extended(uint8_t scan);  // an extended key: character 0

struct ProgramExit {
  int code;
};
struct ScriptEnded {};

// When a scripted key reaches the keyboard buffer.
enum class Arrival : uint8_t {
  OnWait,  // when the program waits for a key (or idles in a polling wait)
  OnPoll,  // already typed ahead: the next key-waiting test sees it
};

// Power on: the adapter, an empty script, clock 0, no parameters, a ready printer.
void Reset(pc::Adapter adapter = pc::Adapter::Vga);
void SetArguments(const std::vector<std::string>& arguments);
// The text that the host gives for a block in the larger form (DocLength 0), as the terminal
// host reads it from its file; `present` false: the host has none, as in a cut file.
void SetLargerText(const std::string& text, bool present = true);
// Gives the larger text a carried index, as a program file holds one: entries 0 to lines + 2
// and the code bits, taken as they are (the system checks them). Until the next SetLargerText.
void SetCarriedIndex(const std::vector<uint32_t>& entries, uint32_t lines, const std::vector<uint8_t>& codes);
void QueueKey(Key key, Arrival arrival = Arrival::OnWait);
void QueueKeys(const std::vector<Key>& keys, Arrival arrival = Arrival::OnWait);
void QueueText(const std::string& text);  // plain keys, one per character
size_t PendingKeys();

// Called each time the program waits for a key, before the next scripted key arrives.
void SetOnKeyWait(std::function<void()> hook);
// Called at the start of each pause, while a message is on the screen.
void SetOnPause(std::function<void()> hook);
// Called at each key-waiting test that finds the buffer empty, where the terminal host may
// present the screen (during a print run, say).
void SetOnPoll(std::function<void()> hook);

uint64_t NowMs();                       // the virtual clock
const std::vector<uint16_t>& Pauses();  // every pause, in milliseconds
uint32_t Bells();

// Runs the program as the terminal's entry point does (RunViewer on State()) and
// returns its exit code, or -1 when the script ran out while it waited for a key.
int RunProgram();
// The state record of the last (or running) program.
ViewerState& State();

// The printer "LPT1".
void SetPrinterStatus(uint8_t status);  // as interrupt 17h reports it; 90h is ready
const std::string& PrinterBytes();
// The next write to a file or the standard output (not the printer) fails with the code; 0
// turns this off.
// `afterBytes` lets that many bytes of the write succeed first.
void FailFileWrites(uint16_t code, size_t afterBytes = 0);
// FailFileWrites for one write only: the writes after the failing one succeed again.
void FailOneFileWrite(uint16_t code, size_t afterBytes = 0);
// The printer is the real device of the terminal host instead of the recorder: the target
// that posix::ResolvePrinter() names (TAVRIN_LPT1), with its status and its output.
void UsePrinterDevice(bool on);
// The recorder's writes fail with the code (0 turns this off), or only the next one.
void FailPrinterWrites(uint16_t code, bool once = false);
// How the recorder's last print run was closed: kept (handed on) or abandoned (cancelled).
enum class PrinterClose : uint8_t { None, Kept, Abandoned };
PrinterClose LastPrinterClose();
// The recorder answers not ready, taking nothing, to its next `writes` writes and `closes`
// kept closes (as a stalled printer, or a spooler command still running, does).
void StallPrinter(uint32_t writes, uint32_t closes = 0);
uint32_t PrinterNotReadyAnswers();  // not-ready answers given since power on
// Everything written to the standard output target.
const std::string& StandardOutputBytes();

// Screen cells, 1-based column and row.
uint8_t CharAt(int column, int row);
uint8_t AttrAt(int column, int row);
std::string RowText(int row);  // the 80 characters of the row
std::string TextAt(int column, int row, int length);

}  // namespace script
