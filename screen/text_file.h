// Text files of the platform with DOS-style error codes: the console, files named by the
// user, the printer device "LPT1" and the standard output. A failure never stops the
// program: it leaves a code with its file, which TakeIoError returns and clears, and until
// then further writes to that file are skipped; other files, and the console, which never
// fails, go on. Writes to files are gathered in a small buffer; a write error is seen no
// later than the next flush. An output that takes nothing for a while (a stalled printer) is
// not ready, which is no error: the host keeps what it could not send, and the caller decides
// whether to flush or close again or to abandon the file.
#pragma once
#include <cstdint>

#include "machine/host_services.h"
#include "machine/pstring.h"

inline constexpr uint16_t kFileBufferSize = 1024;

enum class FileKind : uint8_t { Unbound, Console, Path, Printer, StandardOutput };

struct TextFile {
  FileKind kind = FileKind::Unbound;
  PString<kFileNameLength> name;
  int16_t handle = -1;    // the host's handle while open, else -1
  uint16_t error = 0;     // the first failure since TakeIoError last took it (0 = none)
  bool notReady = false;  // the last flush or close left bytes with the host, or the close undone
  uint16_t buffered = 0;
  uint8_t buffer[kFileBufferSize] = {};
};

extern TextFile ConsoleOut;  // the console: writes at the cursor in CurrentColor

void BindFile(TextFile& file, Text name);  // a path relative to the working directory
void BindPrinter(TextFile& file);          // the printer device "LPT1"
void BindStandardOutput(TextFile& file);
void OpenForWrite(TextFile& file);  // created, or emptied when it exists
// Flushes, then closes: whatever failed before, the file is closed and what is buffered is
// tried; the file keeps its first code for TakeIoError. When the output is not ready the
// file stays open with notReady set: a later CloseFile goes on from there.
void CloseFile(TextFile& file);
// Closes without keeping what can still be taken back (a file written as a whole is not put
// in place, a spooler job is not submitted); what is buffered goes out as far as the output
// takes it without waiting.
void AbandonFile(TextFile& file);
// Hands everything written so far to the device; notReady tells whether it holds some back.
void FlushFile(TextFile& file);

void WriteChar(TextFile& file, uint8_t c);
void WriteString(TextFile& file, Text text);
void WriteBlanks(TextFile& file, uint8_t count);
void WriteNumber(TextFile& file, int32_t value, uint8_t width);
void WriteLineEnd(TextFile& file);  // CR LF

// The file's pending error code (0 = none), cleared by the call.
uint16_t TakeIoError(TextFile& file);
