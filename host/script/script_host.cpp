// The test host's services: scripted keys into the emulated keyboard, a virtual clock, the
// recorded printer, the POSIX hosts' files with injected failures.
#include "host/script/script_host.h"

#include <deque>

#include "document/larger_text.h"
#include "host/posix/arguments.h"
#include "host/posix/file_table.h"
#include "host/posix/printer_device.h"
#include "host/posix/printer_output.h"
#include "machine/host_services.h"
#include "viewer/start_up.h"

namespace script {
namespace {

// HostPollKeys looks at `arrival` of the key at the front of the queue; a wait delivers that key
// whatever its arrival says.
struct Scripted {
  Key key;
  Arrival arrival;
};

// Reset replaces this record as a whole, so a field added here starts each test at its default.
// The larger text, its carried index and the viewer state are kept outside it and outlive a Reset.
struct HostState {
  std::deque<Scripted> keys;
  std::function<void()> onKeyWait;
  std::function<void()> onPause;
  std::function<void()> onPoll;
  uint64_t now = 0;
  std::vector<uint16_t> pauses;
  uint8_t printerStatus = posix::kReadyStatus;
  std::string printerBytes;
  uint16_t failCode = 0;
  size_t failAfter = 0;
  bool failOnce = false;
  uint16_t printerFailCode = 0;
  bool printerFailOnce = false;
  uint32_t printerStalledWrites = 0;
  uint32_t printerStalledCloses = 0;
  uint32_t printerNotReady = 0;
  PrinterClose printerClose = PrinterClose::None;
  bool realPrinter = false;
  std::string standardOutput;
};

HostState gHost;

// False means that the script is empty, which a waiting program takes as its end. With the
// keyboard buffer full it answers true and leaves the key queued: the program still has keys to
// read, so the script must not end there.
bool DeliverNext() {
  if (gHost.keys.empty()) return false;
  if (pc::KeyBufferFull()) return true;
  Scripted next = gHost.keys.front();
  gHost.keys.pop_front();
  pc::PushKey(next.key.scan, next.key.character);
  return true;
}

// The hook runs before the queue is looked at, so a key that it queues is delivered by this same
// wait and keeps ScriptEnded from being thrown.
void WaitForScriptedKey() {
  if (gHost.onKeyWait) gHost.onKeyWait();
  if (!DeliverNext()) throw ScriptEnded{};
}

// A stalled answer, if one is due: the recorder takes nothing.
bool Stalled(uint32_t& stalls) {
  if (stalls == 0) return false;
  --stalls;
  ++gHost.printerNotReady;
  return true;
}

uint16_t WriteRecorder(const uint8_t* bytes, uint16_t count) {
  // The stall is tested before the failure, so a stalled write does not use up a failure that was
  // set for one write.
  if (Stalled(gHost.printerStalledWrites)) return kDosNotReady;
  if (gHost.printerFailCode != 0) {
    uint16_t code = gHost.printerFailCode;
    if (gHost.printerFailOnce) gHost.printerFailCode = 0;
    return code;
  }
  gHost.printerBytes.append(reinterpret_cast<const char*>(bytes), count);
  return kDosOk;
}

// The injected failure of a write to a file or the standard output: `failAfter` bytes
// succeed first.
uint16_t InjectedFailure(uint16_t count, uint16_t& good) {
  // `good` tells the caller how many bytes count as written. With failAfter 10 and two writes of 6
  // bytes, the first passes whole and leaves 4; the second gets good = 4 and the code. By then
  // failAfter is 0, so later writes fail with good = 0, unless failOnce has cleared the code. A
  // write that exactly uses up failAfter still succeeds, and so does one of no bytes.
  good = count;
  if (gHost.failCode == 0) return kDosOk;
  good = static_cast<uint16_t>(gHost.failAfter < count ? gHost.failAfter : count);
  gHost.failAfter -= good;
  if (good == count) return kDosOk;
  uint16_t code = gHost.failCode;
  if (gHost.failOnce) gHost.failCode = 0;
  return code;
}

// The shared file table with the recorder as the printer (unless the real printer is asked
// for), the standard output recorded, and the injected failures.
posix::FileTableHooks FileHooks() {
  // The hooks read gHost when they are called, not when they are made, so a setter used in the
  // middle of a run takes effect at the next call.
  posix::FileTableHooks hooks;
  hooks.standardOutput.write = [](const uint8_t* bytes, uint16_t count) {
    gHost.standardOutput.append(reinterpret_cast<const char*>(bytes), count);
    return static_cast<uint16_t>(kDosOk);
  };
  hooks.hostPrinter = [] { return !gHost.realPrinter; };
  // Opening empties the record, so PrinterBytes() holds the latest run alone and can still be read
  // after its close.
  hooks.printer.open = [] {
    gHost.printerBytes.clear();
    gHost.printerClose = PrinterClose::None;
  };
  hooks.printer.write = WriteRecorder;
  hooks.printer.close = [](bool keep) {
    // A cancelled run closes at once and uses up no stall. A stalled close leaves printerClose
    // unchanged, so None after a close attempt means that it has not gone through yet.
    if (keep && Stalled(gHost.printerStalledCloses)) return static_cast<uint16_t>(kDosNotReady);
    gHost.printerClose = keep ? PrinterClose::Kept : PrinterClose::Abandoned;
    return static_cast<uint16_t>(kDosOk);
  };
  hooks.failure = InjectedFailure;
  return hooks;
}

// Set before any test, so that a file opened before the first Reset finds the recorder too.
const bool gHooksSet = (posix::SetFileTableHooks(FileHooks()), true);

}  // namespace

Key Char(uint8_t c) { return Key{0, c}; }
Key Extended(uint8_t scan) { return Key{scan, 0}; }

void Reset(pc::Adapter adapter) {
  // Files are closed while the old state is still in place; what a closing hook records then goes
  // away with that state instead of showing up in the new one.
  posix::CloseAllFiles();
  gHost = HostState{};
  posix::SetFileTableHooks(FileHooks());
  posix::KeepArguments({});
  pc::ResetMachine(adapter);
}

void SetArguments(const std::vector<std::string>& arguments) { posix::KeepArguments(arguments); }

namespace {

std::string gLargerText;
bool gHasLargerText = false;
std::vector<uint32_t> gCarriedEntries;
std::vector<uint8_t> gCarriedCodes;
uint32_t gCarriedLines = 0;
bool gHasCarriedIndex = false;

}  // namespace

void SetLargerText(const std::string& text, bool present) {
  gLargerText = text;
  gHasLargerText = present;
  // A carried index describes the text it was given with, so a new text drops it; SetCarriedIndex
  // must therefore come after SetLargerText.
  gHasCarriedIndex = false;
}

// The vectors are copied because HostLargerText hands out pointers into them: the caller's own may
// go away, but another call here can make pointers already handed out invalid.
void SetCarriedIndex(const std::vector<uint32_t>& entries, uint32_t lines, const std::vector<uint8_t>& codes) {
  gCarriedEntries = entries;
  gCarriedLines = lines;
  gCarriedCodes = codes;
  gHasCarriedIndex = true;
}
void QueueKey(Key key, Arrival arrival) { gHost.keys.push_back({key, arrival}); }
void QueueKeys(const std::vector<Key>& keys, Arrival arrival) {
  for (Key k : keys) QueueKey(k, arrival);
}
void QueueText(const std::string& text) {
  // The cast keeps bytes from 80h as 128 to 255 where char is signed.
  for (char c : text) QueueKey(Char(static_cast<uint8_t>(c)));
}
size_t PendingKeys() { return gHost.keys.size(); }
void SetOnKeyWait(std::function<void()> hook) { gHost.onKeyWait = std::move(hook); }
void SetOnPause(std::function<void()> hook) { gHost.onPause = std::move(hook); }
void SetOnPoll(std::function<void()> hook) { gHost.onPoll = std::move(hook); }
uint64_t NowMs() { return gHost.now; }
const std::vector<uint16_t>& Pauses() { return gHost.pauses; }
uint32_t Bells() { return pc::TheMachine().bells; }
void SetPrinterStatus(uint8_t status) { gHost.printerStatus = status; }
const std::string& PrinterBytes() { return gHost.printerBytes; }
void FailFileWrites(uint16_t code, size_t afterBytes) {
  gHost.failCode = code;
  gHost.failAfter = afterBytes;
  gHost.failOnce = false;
}
void FailOneFileWrite(uint16_t code, size_t afterBytes) {
  // FailFileWrites clears failOnce, so the flag has to be set after it.
  FailFileWrites(code, afterBytes);
  gHost.failOnce = true;
}
void UsePrinterDevice(bool on) { gHost.realPrinter = on; }
void FailPrinterWrites(uint16_t code, bool once) {
  gHost.printerFailCode = code;
  gHost.printerFailOnce = once;
}
PrinterClose LastPrinterClose() { return gHost.printerClose; }
void StallPrinter(uint32_t writes, uint32_t closes) {
  gHost.printerStalledWrites = writes;
  gHost.printerStalledCloses = closes;
}
uint32_t PrinterNotReadyAnswers() { return gHost.printerNotReady; }
const std::string& StandardOutputBytes() { return gHost.standardOutput; }

namespace {
ViewerState gState;
}  // namespace

ViewerState& State() { return gState; }

int RunProgram() {
  try {
    // The state is cleared before the run and not after it, so State() still shows what the
    // program left when an exception ended it.
    gState = ViewerState{};
    RunViewerOn(gState);
  } catch (const ProgramExit& exit) {
    return exit.code;
  } catch (const ScriptEnded&) {
    return -1;
  }
}

// Callers count from 1 and the machine from 0: CharAt(1, 1) reads cell (0, 0).
uint8_t CharAt(int column, int row) { return pc::CellChar(pc::TheMachine(), column - 1, row - 1); }
uint8_t AttrAt(int column, int row) { return pc::CellAttr(pc::TheMachine(), column - 1, row - 1); }
std::string TextAt(int column, int row, int length) {
  std::string s;
  // These are the raw bytes of the cells, with no conversion to UTF-8, so a test compares them
  // with code page values.
  for (int i = 0; i < length; ++i) s += static_cast<char>(CharAt(column + i, row));
  return s;
}
std::string RowText(int row) { return TextAt(1, row, 80); }

}  // namespace script

using script::gHost;

namespace pc {

void HostWaitForKey() { script::WaitForScriptedKey(); }
// Idling takes a key just as waiting does, so a polling loop moves through the script and ends
// with ScriptEnded instead of spinning forever.
void HostIdle() { script::WaitForScriptedKey(); }

void HostPollKeys() {
  // The hook comes first, so an OnPoll key that it puts into an empty queue arrives in this same
  // poll.
  if (gHost.onPoll) gHost.onPoll();
  // Just the front key is considered: an OnWait key there holds back OnPoll keys behind it, which
  // keeps the script in order.
  if (!gHost.keys.empty() && gHost.keys.front().arrival == script::Arrival::OnPoll) script::DeliverNext();
}

void HostRingBell() {}
uint8_t HostPrinterStatus() {
  return gHost.realPrinter ? posix::PrinterTargetStatus(posix::ResolvePrinter(), posix::PollOnly) : gHost.printerStatus;
}

}  // namespace pc

void PauseMs(uint16_t milliseconds) {
  // The hook sees the clock as it stood when the pause began. No real time passes; this is the one
  // place that moves the clock forward.
  if (gHost.onPause) gHost.onPause();
  gHost.now += milliseconds;
  gHost.pauses.push_back(milliseconds);
}

// The exception has to unwind through the whole program to RunProgram, so a noexcept function on
// the way would end the test process.
void Terminate(uint8_t exitCode) { throw script::ProgramExit{exitCode}; }

bool HostLargerText(const uint8_t*& text, uint32_t& length, uint32_t*& index, CarriedIndex& carried) {
  if (!script::gHasLargerText) return false;
  // The table is static because the caller keeps a pointer to it after the return. It is not
  // cleared between calls, so it may hold entries of an earlier text.
  static std::vector<uint32_t> table(kLargerIndexEntries);
  text = reinterpret_cast<const uint8_t*>(script::gLargerText.data());
  length = static_cast<uint32_t>(script::gLargerText.size());
  // One of `carried` and `index` is filled in and the other stays as the caller set it, which is
  // how the caller can tell the two cases apart.
  if (script::gHasCarriedIndex) {
    carried.entries = script::gCarriedEntries.data();
    carried.lines = script::gCarriedLines;
    carried.codes = script::gCarriedCodes.data();
  } else {
    index = table.data();
  }
  return true;
}
