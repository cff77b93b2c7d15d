// The test host's services: scripted keys into the emulated keyboard, a virtual clock, the
// recorded printer, POSIX files with injected failures.
#include "host/script/script_host.h"

#include <deque>
#include <map>

#include "host/posix/arguments.h"
#include "host/posix/posix_files.h"
#include "host/posix/printer_device.h"
#include "screen/host_services.h"
#include "viewer/start_up.h"

namespace script {
namespace {

struct Scripted {
  Key key;
  Arrival arrival;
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
  bool realPrinter = false;
  std::string standardOutput;
  std::map<int16_t, int> files;  // handle -> fd; handle 0 is the printer
  int16_t nextHandle = 1;
};

HostState gHost;
constexpr int16_t kPrinterHandle = 0;

std::string ToString(Text t) { return std::string(reinterpret_cast<const char*>(t.chars), t.length); }

// A file's bytes: to its descriptor, or recorded for the standard output (descriptor -1).
uint16_t WriteTo(int fd, const uint8_t* bytes, uint16_t count) {
  if (fd >= 0) return posix::WriteAll(fd, bytes, count);
  gHost.standardOutput.append(reinterpret_cast<const char*>(bytes), count);
  return kDosOk;
}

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

void Reset(pc::Adapter adapter) {
  for (auto& [handle, fd] : gHost.files)
    if (fd >= 0) posix::ClosePath(fd);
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
  return gHost.realPrinter ? posix::PrinterStatus(posix::PrinterDevicePath()) : gHost.printerStatus;
}

}  // namespace pc

uint16_t HostOpenFile(HostFileTarget target, Text name, HostFileMode mode, int16_t& handle) {
  if (target == HostFileTarget::Printer && gHost.realPrinter) {
    int fd = -1;
    uint16_t code = posix::OpenPath(posix::PrinterDevicePath(), mode == HostFileMode::Write, fd);
    if (code != kDosOk) return code;
    handle = gHost.nextHandle++;
    gHost.files[handle] = fd;
    return kDosOk;
  }
  if (target == HostFileTarget::Printer) {
    if (mode == HostFileMode::Write) gHost.printerBytes.clear();
    handle = script::kPrinterHandle;
    return kDosOk;
  }
  if (target == HostFileTarget::StandardOutput) {
    handle = gHost.nextHandle++;
    gHost.files[handle] = -1;  // standard output of a test: recorded
    return kDosOk;
  }
  int fd = -1;
  uint16_t code = posix::OpenPath(script::ToString(name), mode == HostFileMode::Write, fd);
  if (code != kDosOk) return code;
  handle = gHost.nextHandle++;
  gHost.files[handle] = fd;
  return kDosOk;
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  if (handle == script::kPrinterHandle) {
    gHost.printerBytes.append(reinterpret_cast<const char*>(bytes), count);
    return kDosOk;
  }
  auto it = gHost.files.find(handle);
  if (it == gHost.files.end()) return kDosInvalidHandle;
  if (gHost.failCode != 0) {
    uint16_t good = static_cast<uint16_t>(gHost.failAfter < count ? gHost.failAfter : count);
    if (good > 0) script::WriteTo(it->second, bytes, good);
    gHost.failAfter -= good;
    if (good == count) return kDosOk;
    uint16_t code = gHost.failCode;
    if (gHost.failOnce) gHost.failCode = 0;
    return code;
  }
  return script::WriteTo(it->second, bytes, count);
}

uint16_t HostCloseFile(int16_t handle) {
  if (handle == script::kPrinterHandle) return kDosOk;
  auto it = gHost.files.find(handle);
  if (it == gHost.files.end()) return kDosInvalidHandle;
  int fd = it->second;
  gHost.files.erase(it);
  if (fd < 0) return kDosOk;
  return posix::ClosePath(fd);
}

bool FileExists(Text name) { return posix::PathExists(script::ToString(name)); }

void PauseMs(uint16_t milliseconds) {
  if (gHost.onPause) gHost.onPause();
  gHost.now += milliseconds;
  gHost.pauses.push_back(milliseconds);
}

void Terminate(uint8_t exitCode) { throw script::ProgramExit{exitCode}; }
