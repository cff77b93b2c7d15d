// The test host's services: scripted keys into the emulated keyboard, a virtual clock, the
// recorded printer, POSIX files with injected failures.
#include "host/script/script_host.h"

#include <deque>
#include <map>

#include "host/posix/arguments.h"
#include "host/posix/named_file.h"
#include "host/posix/posix_files.h"
#include "host/posix/printer_device.h"
#include "host/posix/printer_output.h"
#include "host/posix/replacing_file.h"
#include "screen/host_services.h"
#include "viewer/start_up.h"

namespace script {
namespace {

struct Scripted {
  Key key;
  Arrival arrival;
};

// An open file of the test host: the standard output (recorded), a file named by the user
// (written as a whole), a file opened for reading, or the real printer's job.
struct OpenFile {
  enum class Kind : uint8_t { StandardOutput, Replacing, Reading, Printer } kind;
  posix::ReplacingFile file;
  int readFd = -1;
  posix::PrinterJob job;
};

struct HostState {
  std::deque<Scripted> keys;
  std::function<void()> onKeyWait;
  std::function<void()> onPause;
  std::function<void()> onPoll;
  uint64_t now = 0;
  std::vector<uint16_t> pauses;
  uint8_t printerStatus = 0x90;
  std::string printerBytes;
  uint16_t failCode = 0;
  size_t failAfter = 0;
  bool failOnce = false;
  uint16_t printerFailCode = 0;
  bool printerFailOnce = false;
  PrinterClose printerClose = PrinterClose::None;
  bool realPrinter = false;
  std::string standardOutput;
  std::map<int16_t, OpenFile> files;  // handle 0 is the recorder printer
  int16_t nextHandle = 1;
};

HostState gHost;
constexpr int16_t kPrinterHandle = 0;

bool DeliverNext() {
  if (gHost.keys.empty()) return false;
  if (pc::KeyBufferFull()) return true;
  Scripted next = gHost.keys.front();
  gHost.keys.pop_front();
  pc::PushKey(next.key.scan, next.key.character);
  return true;
}

void WaitForScriptedKey() {
  if (gHost.onKeyWait) gHost.onKeyWait();
  if (!DeliverNext()) throw ScriptEnded{};
}

}  // namespace

Key Char(uint8_t c) { return Key{0, c}; }
Key Extended(uint8_t scan) { return Key{scan, 0}; }

void CloseOpenFile(OpenFile& f, bool keep) {
  switch (f.kind) {
    case OpenFile::Kind::StandardOutput: break;
    case OpenFile::Kind::Reading: posix::ClosePath(f.readFd); break;
    case OpenFile::Kind::Replacing:
      if (keep)
        posix::CommitReplacing(f.file);
      else
        posix::AbandonReplacing(f.file);
      break;
    case OpenFile::Kind::Printer: posix::FinishPrinterJob(f.job, keep, posix::PollOnly); break;
  }
}

void Reset(pc::Adapter adapter) {
  for (auto& [handle, file] : gHost.files) CloseOpenFile(file, false);
  gHost = HostState{};
  posix::KeepArguments({});
  pc::ResetMachine(adapter);
}

void SetArguments(const std::vector<std::string>& arguments) { posix::KeepArguments(arguments); }
void QueueKey(Key key, Arrival arrival) { gHost.keys.push_back({key, arrival}); }
void QueueKeys(const std::vector<Key>& keys, Arrival arrival) {
  for (Key k : keys) QueueKey(k, arrival);
}
void QueueText(const std::string& text) {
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
  FailFileWrites(code, afterBytes);
  gHost.failOnce = true;
}
void UsePrinterDevice(bool on) { gHost.realPrinter = on; }
void FailPrinterWrites(uint16_t code, bool once) {
  gHost.printerFailCode = code;
  gHost.printerFailOnce = once;
}
PrinterClose LastPrinterClose() { return gHost.printerClose; }
const std::string& StandardOutputBytes() { return gHost.standardOutput; }

namespace {
ViewerState gState;
}  // namespace

ViewerState& State() { return gState; }

int RunProgram() {
  try {
    gState = ViewerState{};
    RunViewerOn(gState);
  } catch (const ProgramExit& exit) {
    return exit.code;
  } catch (const ScriptEnded&) {
    return -1;
  }
}

uint8_t CharAt(int column, int row) { return pc::CellChar(pc::TheMachine(), column - 1, row - 1); }
uint8_t AttrAt(int column, int row) { return pc::CellAttr(pc::TheMachine(), column - 1, row - 1); }
std::string TextAt(int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(CharAt(column + i, row));
  return s;
}
std::string RowText(int row) { return TextAt(1, row, 80); }

}  // namespace script

using script::gHost;

namespace pc {

void HostWaitForKey() { script::WaitForScriptedKey(); }
void HostIdle() { script::WaitForScriptedKey(); }

void HostPollKeys() {
  if (gHost.onPoll) gHost.onPoll();
  if (!gHost.keys.empty() && gHost.keys.front().arrival == script::Arrival::OnPoll) script::DeliverNext();
}

void HostRingBell() {}
uint8_t HostPrinterStatus() {
  return gHost.realPrinter ? posix::PrinterTargetStatus(posix::ResolvePrinter(), posix::PollOnly) : gHost.printerStatus;
}

}  // namespace pc

namespace script {
namespace {

int16_t Keep(OpenFile file) {
  int16_t handle = gHost.nextHandle++;
  gHost.files[handle] = std::move(file);
  return handle;
}

uint16_t OpenNamed(Text name, HostFileMode mode, int16_t& handle) {
  OpenFile file{};
  file.kind = mode == HostFileMode::Write ? OpenFile::Kind::Replacing : OpenFile::Kind::Reading;
  uint16_t code = posix::OpenNamedFile(name, mode, file.file, file.readFd);
  if (code == kDosOk) handle = Keep(std::move(file));
  return code;
}

uint16_t WriteRecorder(const uint8_t* bytes, uint16_t count) {
  if (gHost.printerFailCode != 0) {
    uint16_t code = gHost.printerFailCode;
    if (gHost.printerFailOnce) gHost.printerFailCode = 0;
    return code;
  }
  gHost.printerBytes.append(reinterpret_cast<const char*>(bytes), count);
  return kDosOk;
}

// A file's bytes: to the named file, or recorded for the standard output.
uint16_t WriteTo(OpenFile& file, const uint8_t* bytes, uint16_t count) {
  if (file.kind == OpenFile::Kind::Replacing) return posix::WriteReplacing(file.file, bytes, count, posix::PollOnly);
  gHost.standardOutput.append(reinterpret_cast<const char*>(bytes), count);
  return kDosOk;
}

// A write with the injected failure: `failAfter` bytes succeed first.
uint16_t WriteInjected(OpenFile& file, const uint8_t* bytes, uint16_t count) {
  if (gHost.failCode == 0) return WriteTo(file, bytes, count);
  uint16_t good = static_cast<uint16_t>(gHost.failAfter < count ? gHost.failAfter : count);
  if (good > 0) WriteTo(file, bytes, good);
  gHost.failAfter -= good;
  if (good == count) return kDosOk;
  uint16_t code = gHost.failCode;
  if (gHost.failOnce) gHost.failCode = 0;
  return code;
}

uint16_t Close(int16_t handle, bool keep) {
  if (handle == kPrinterHandle) {
    gHost.printerClose = keep ? PrinterClose::Kept : PrinterClose::Abandoned;
    return kDosOk;
  }
  auto it = gHost.files.find(handle);
  if (it == gHost.files.end()) return kDosInvalidHandle;
  OpenFile file = std::move(it->second);
  gHost.files.erase(it);
  switch (file.kind) {
    case OpenFile::Kind::StandardOutput: return kDosOk;
    case OpenFile::Kind::Reading: return posix::ClosePath(file.readFd);
    case OpenFile::Kind::Replacing:
      if (!keep) {
        posix::AbandonReplacing(file.file);
        return kDosOk;
      }
      return posix::CommitReplacing(file.file);
    case OpenFile::Kind::Printer: return posix::FinishPrinterJob(file.job, keep, posix::PollOnly);
  }
  return kDosOk;
}

}  // namespace
}  // namespace script

uint16_t HostOpenFile(HostFileTarget target, Text name, HostFileMode mode, int16_t& handle) {
  using script::OpenFile;
  if (target == HostFileTarget::Printer && gHost.realPrinter) {
    OpenFile file{};
    file.kind = OpenFile::Kind::Printer;
    uint16_t code = posix::OpenPrinterJob(posix::ResolvePrinter(), file.job);
    if (code == kDosOk) handle = script::Keep(std::move(file));
    return code;
  }
  if (target == HostFileTarget::Printer) {
    if (mode == HostFileMode::Write) gHost.printerBytes.clear();
    gHost.printerClose = script::PrinterClose::None;
    handle = script::kPrinterHandle;
    return kDosOk;
  }
  if (target == HostFileTarget::StandardOutput) {
    OpenFile file{};
    file.kind = OpenFile::Kind::StandardOutput;  // standard output of a test: recorded
    handle = script::Keep(std::move(file));
    return kDosOk;
  }
  return script::OpenNamed(name, mode, handle);
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  using script::OpenFile;
  if (handle == script::kPrinterHandle) return script::WriteRecorder(bytes, count);
  auto it = gHost.files.find(handle);
  if (it == gHost.files.end()) return kDosInvalidHandle;
  OpenFile& file = it->second;
  switch (file.kind) {
    case OpenFile::Kind::Reading: return kDosAccessDenied;
    case OpenFile::Kind::Printer: return posix::WritePrinterJob(file.job, bytes, count, posix::PollOnly);
    case OpenFile::Kind::StandardOutput:
    case OpenFile::Kind::Replacing: return script::WriteInjected(file, bytes, count);
  }
  return kDosOk;
}

uint16_t HostCloseFile(int16_t handle) { return script::Close(handle, true); }

uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count) {
  if (count > 0) HostWriteFile(handle, lastBytes, count);
  return script::Close(handle, false);
}

bool FileExists(Text name) { return posix::PathExists(posix::PathOf(name)); }

void PauseMs(uint16_t milliseconds) {
  if (gHost.onPause) gHost.onPause();
  gHost.now += milliseconds;
  gHost.pauses.push_back(milliseconds);
}

void Terminate(uint8_t exitCode) { throw script::ProgramExit{exitCode}; }
