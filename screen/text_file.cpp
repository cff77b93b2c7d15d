// Text files over the host's file services, each with its pending error code.
#include "screen/text_file.h"

#include "machine/host_services.h"
#include "screen/console.h"
#include "screen/numbers.h"

// The console has no handle and no buffer: its handle stays -1 for good, so the functions that
// would refuse such a file test the kind first.
TextFile ConsoleOut = [] {
  TextFile console;
  console.kind = FileKind::Console;
  return console;
}();

namespace {

bool Skipping(const TextFile& file) { return file.error != 0; }

// Keeps the first code only: the failures that follow from it must not hide the cause that
// TakeIoError is to report.
void Fail(TextFile& file, uint16_t code) {
  if (file.error == 0) file.error = code;
}

HostFileTarget TargetOf(FileKind kind) {
  switch (kind) {
    case FileKind::Printer: return HostFileTarget::Printer;
    case FileKind::StandardOutput: return HostFileTarget::StandardOutput;
    default: return HostFileTarget::Path;
  }
}

// Starts the file afresh. The pending error and the buffered count go with the old handle, and
// nothing is flushed here, so text that must be kept needs a CloseFile before the file is bound
// again.
void Bind(TextFile& file, FileKind kind, Text name) {
  if (file.handle >= 0) HostCloseFile(file.handle);
  file.kind = kind;
  Assign(file.name, name);
  file.handle = -1;
  file.error = kDosOk;
  file.notReady = false;
  file.buffered = 0;
}

void Open(TextFile& file) {
  if (Skipping(file)) return;
  if (file.kind == FileKind::Unbound) return Fail(file, kDosFileNotOpen);
  if (file.kind == FileKind::Console) return;
  if (file.handle >= 0) CloseFile(file);
  int16_t handle = -1;
  uint16_t code = HostOpenFile(TargetOf(file.kind), file.name, handle);
  // The handle stays -1 after a failed open, so once the error is taken a write fails again with
  // kDosFileNotOpen.
  if (code != kDosOk) return Fail(file, code);
  file.handle = handle;
  file.buffered = 0;
}

}  // namespace

void BindFile(TextFile& file, Text name) { Bind(file, FileKind::Path, name); }
void BindPrinter(TextFile& file) { Bind(file, FileKind::Printer, "LPT1"); }
void BindStandardOutput(TextFile& file) { Bind(file, FileKind::StandardOutput, ""); }
void OpenForWrite(TextFile& file) { Open(file); }

namespace {

// What the host keeps of a write that was not ready goes out ahead of the buffer, so a
// flush of an empty buffer still tries it.
void Flush(TextFile& file) {
  if (file.handle < 0 || (file.buffered == 0 && !file.notReady)) return;
  uint16_t code = HostWriteFile(file.handle, file.buffer, file.buffered);
  // The buffer counts as empty whatever the host answered. When the output is not ready the host
  // has kept the bytes, and sending them again would write them twice.
  file.buffered = 0;
  file.notReady = code == kDosNotReady;
  if (code != kDosOk && !file.notReady) Fail(file, code);
}

}  // namespace

void FlushFile(TextFile& file) {
  // A pending error stops a flush, except while the host still holds bytes from an earlier one.
  if (!Skipping(file) || file.notReady) Flush(file);
}

namespace {

void Close(TextFile& file, bool keep) {
  if (file.kind == FileKind::Console) return;
  if (file.handle < 0) return Fail(file, kDosFileNotOpen);
  uint16_t code = kDosOk;
  if (keep) {
    // Flush does not look at the pending error, so the buffered text is tried even after a
    // failure.
    Flush(file);
    // The handle is kept, so the next CloseFile comes back here; its Flush then has an empty
    // buffer but still calls the host because notReady is set.
    if (file.notReady) return;
    code = HostCloseFile(file.handle);
    file.notReady = code == kDosNotReady;
    if (file.notReady) return;
  } else {
    code = HostAbandonFile(file.handle, file.buffer, file.buffered);
    file.notReady = false;
  }
  // The handle is given up even when the close failed, so a second CloseFile finds the file not
  // open and does not close the handle twice.
  file.handle = -1;
  file.buffered = 0;
  if (code != kDosOk) Fail(file, code);
}

}  // namespace

void CloseFile(TextFile& file) { Close(file, true); }
void AbandonFile(TextFile& file) { Close(file, false); }

void WriteChar(TextFile& file, uint8_t c) {
  if (file.kind == FileKind::Console) return ConsoleWriteChar(c);
  if (Skipping(file)) return;
  if (file.handle < 0) return Fail(file, kDosFileNotOpen);
  file.buffer[file.buffered++] = c;
  // The character that fills the buffer sends it: the 1024th goes to index 1023, the count reaches
  // 1024 and Flush sets it back to 0, so the next index is always within the array.
  if (file.buffered == kFileBufferSize) FlushFile(file);
}

void WriteString(TextFile& file, Text text) {
  for (uint8_t i = 0; i < text.length; ++i) WriteChar(file, text.chars[i]);
}

void WriteBlanks(TextFile& file, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) WriteChar(file, ' ');
}

void WriteNumber(TextFile& file, int32_t value, uint8_t width) {
  String255 digits;
  FormatNumber(value, width, digits);
  WriteString(file, digits);
}

void WriteLineEnd(TextFile& file) {
  WriteChar(file, 13);
  WriteChar(file, 10);
}

// Taking the code lets writes to the file go on again; the handle and the buffered text are not
// touched.
uint16_t TakeIoError(TextFile& file) {
  uint16_t code = file.error;
  file.error = kDosOk;
  return code;
}
