// The POSIX hosts' table of open files, with DOS error codes.
#include "host/posix/file_table.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "host/posix/posix_files.h"
#include "host/posix/printer_output.h"
#include "host/posix/replacing_file.h"
#include "machine/host_services.h"

namespace posix {
namespace {

// kind decides which field counts: file for Replacing, job for Printer, kept for HostPrinter.
// StandardOutput uses none of them, since the host serves it through its hooks.
struct OpenFile {
  enum class Kind : uint8_t { StandardOutput, Replacing, Printer, HostPrinter } kind;
  ReplacingFile file;
  PrinterJob job;
  std::string kept;  // what the host's printer stream has not taken yet
};

constexpr int16_t kFirstHandle = 5;  // after the handles DOS gives its standard devices

struct Table {
  FileTableHooks hooks;
  std::map<int16_t, OpenFile> files;
  int16_t nextHandle = kFirstHandle;
};

Table& TheTable() {
  static Table table;
  return table;
}

std::string PathOf(Text name) { return std::string(reinterpret_cast<const char*>(name.chars), name.length); }

// The number counts up and is not taken back at a close: when 5 is closed, the next file still
// gets 6.
int16_t Keep(OpenFile file) {
  Table& t = TheTable();
  int16_t handle = t.nextHandle++;
  t.files[handle] = std::move(file);
  return handle;
}

// The kept bytes first, then these; a step the stream does not take is kept with the rest.
uint16_t WriteHostPrinter(OpenFile& file, const uint8_t* bytes, uint16_t count) {
  // Queued before anything is sent, which keeps the order. On kDosNotReady the bytes are therefore
  // held here already, and a caller that passed them again would print them twice.
  file.kept.append(reinterpret_cast<const char*>(bytes), count);
  while (!file.kept.empty()) {
    // The stream's count has 16 bits, so 70000 kept bytes go as 65535 and then 4465.
    uint16_t step = static_cast<uint16_t>(std::min<size_t>(file.kept.size(), UINT16_MAX));
    uint16_t code = TheTable().hooks.printer.write(reinterpret_cast<const uint8_t*>(file.kept.data()), step);
    // Leaves before the erase, so the same bytes are offered again at the next write, even one
    // with count 0.
    if (code == kDosNotReady) return code;
    file.kept.erase(0, step);
    if (code != kDosOk) {
      // After another error nothing is retried: the rest is dropped, and the next write starts
      // with its own bytes only.
      file.kept.clear();
      return code;
    }
  }
  return kDosOk;
}

uint16_t WriteThrough(OpenFile& file, const uint8_t* bytes, uint16_t count, const OutputWait& wait) {
  const FileTableHooks& hooks = TheTable().hooks;
  switch (file.kind) {
    case OpenFile::Kind::StandardOutput: return hooks.standardOutput.write(bytes, count);
    case OpenFile::Kind::Replacing: return WriteReplacing(file.file, bytes, count, wait);
    case OpenFile::Kind::Printer: return WritePrinterJob(file.job, bytes, count, wait);
    case OpenFile::Kind::HostPrinter: return WriteHostPrinter(file, bytes, count);
  }
  return kDosOk;
}

// A write with the host's failure, if any: the bytes it lets through go first.
uint16_t Write(OpenFile& file, const uint8_t* bytes, uint16_t count, const OutputWait& wait) {
  const FileTableHooks& hooks = TheTable().hooks;
  bool printer = file.kind == OpenFile::Kind::Printer || file.kind == OpenFile::Kind::HostPrinter;
  if (printer || !hooks.failure) return WriteThrough(file, bytes, count, wait);
  // Starts as the full count, so a hook that only returns an error still lets every byte through
  // first. With count 100 and good set to 40, 40 bytes are written and the hook's code is
  // returned; the result of that partial write is not looked at.
  uint16_t good = count;
  uint16_t code = hooks.failure(count, good);
  if (code == kDosOk && good == count) return WriteThrough(file, bytes, count, wait);
  if (good > 0) WriteThrough(file, bytes, good, wait);
  return code;
}

uint16_t Close(OpenFile& file, bool keep, const OutputWait& wait) {
  const FileTableHooks& hooks = TheTable().hooks;
  switch (file.kind) {
    case OpenFile::Kind::StandardOutput:
      if (hooks.standardOutput.close) return hooks.standardOutput.close(keep);
      return kDosOk;
    case OpenFile::Kind::Replacing:
      // Runs for a kept and for an abandoned export alike, since the bytes may be on the terminal
      // already.
      if (file.file.terminal && hooks.terminalWritten) hooks.terminalWritten();
      if (keep) return CommitReplacing(file.file);
      AbandonReplacing(file.file);
      return kDosOk;
    case OpenFile::Kind::Printer: return FinishPrinterJob(file.job, keep, wait);
    case OpenFile::Kind::HostPrinter: return hooks.printer.close(keep);
  }
  return kDosOk;
}

// Takes the file out of the table; false when the handle is not open.
bool Take(int16_t handle, OpenFile& file) {
  Table& t = TheTable();
  auto it = t.files.find(handle);
  if (it == t.files.end()) return false;
  file = std::move(it->second);
  t.files.erase(it);
  return true;
}

bool NeverWait(int, short, int) { return false; }

}  // namespace

void SetFileTableHooks(FileTableHooks hooks) { TheTable().hooks = std::move(hooks); }

void CloseAllFiles() {
  Table& t = TheTable();
  for (auto& [handle, file] : t.files) {
    if (file.kind == OpenFile::Kind::Printer)
      LeavePrinterJob(file.job);  // a spooler command that has the run goes on
    else
      Close(file, false, NeverWait);
  }
  t.files.clear();
}

}  // namespace posix

uint16_t HostOpenFile(HostFileTarget target, Text name, int16_t& handle) {
  using posix::OpenFile;
  const posix::FileTableHooks& hooks = posix::TheTable().hooks;
  OpenFile file{};
  uint16_t code = kDosOk;
  switch (target) {
    case HostFileTarget::StandardOutput:
      file.kind = OpenFile::Kind::StandardOutput;
      if (hooks.standardOutput.open) hooks.standardOutput.open();
      break;
    case HostFileTarget::Printer:
      // Asked once, at the open. The kind then stays with the file, so later writes and the close
      // go to the same printer even if the hook's answer changes.
      if (hooks.hostPrinter && hooks.hostPrinter()) {
        file.kind = OpenFile::Kind::HostPrinter;
        if (hooks.printer.open) hooks.printer.open();
      } else {
        file.kind = OpenFile::Kind::Printer;
        code = posix::OpenPrinterJob(posix::ResolvePrinter(), file.job);
      }
      break;
    case HostFileTarget::Path:
      file.kind = OpenFile::Kind::Replacing;
      code = posix::OpenReplacing(posix::PathOf(name), file.file);
      break;
  }
  // Only a successful open takes a handle; otherwise the caller's handle keeps its old value.
  if (code == kDosOk) handle = posix::Keep(std::move(file));
  return code;
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  posix::Table& t = posix::TheTable();
  auto it = t.files.find(handle);
  if (it == t.files.end()) return kDosInvalidHandle;
  return posix::Write(it->second, bytes, count, t.hooks.waitWriting);
}

uint16_t HostCloseFile(int16_t handle) {
  posix::Table& t = posix::TheTable();
  auto it = t.files.find(handle);
  if (it == t.files.end()) return kDosInvalidHandle;
  uint16_t code = posix::Close(it->second, true, t.hooks.waitClosing);
  // A printer that is not ready keeps its entry, so the caller can close the same handle again or
  // abandon it. Any other code ends the handle, errors included.
  if (code != kDosNotReady) t.files.erase(it);
  return code;
}

uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count) {
  posix::OpenFile file;
  // Taken out first, unlike in HostCloseFile: the handle is gone whatever the code is, and a
  // second call gives kDosInvalidHandle.
  if (!posix::Take(handle, file)) return kDosInvalidHandle;
  const posix::OutputWait& wait = posix::TheTable().hooks.waitAbandoning;
  // The last bytes go out before the close; the code of this write is dropped and the caller sees
  // only the close's.
  if (count > 0) posix::Write(file, lastBytes, count, wait);
  return posix::Close(file, false, wait);
}

bool FileExists(Text name) { return posix::PathExists(posix::PathOf(name)); }
