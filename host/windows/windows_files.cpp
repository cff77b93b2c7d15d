// The Windows reader's files (HostOpenFile and the rest of machine/host_services.h) with DOS
// error codes. A file named by the user is written to a new file beside it and put in its
// place at the end (ReplaceFileW, which keeps the old file's attributes, else MoveFileExW),
// or left as it was when the run is given up; in a folder that takes no new file it is held
// and written over the old file at the end. A device (CON, NUL, a port) is written as the
// bytes come, a console in the glyphs of the bytes. The printer "LPT1" is the file or device
// that TAVRIN_LPT1 names, else the default printer through the spooler: the run's bytes
// exactly, as a RAW job, submitted only when the run ends and is not cancelled.
#include <windows.h>
// winspool.h needs the types of windows.h before it.
#include <winspool.h>

#include <string>
#include <vector>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "host/posix/terminal_text.h"
#include "host/windows/windows_host.h"
#include "machine/host_services.h"

namespace win {
namespace {

constexpr uint8_t kReadyStatus = 0x90;     // not busy, selected
constexpr uint8_t kNotReadyStatus = 0x08;  // busy, I/O error
constexpr int kMaxFiles = 8;

enum class Way : uint8_t {
  Replacing,       // a new file beside the target, put in its place at the end
  Held,            // held in memory, written over the target at the end
  Direct,          // a device or a file written as the bytes come
  Console,         // a console: the glyphs of the bytes
  Spooler,         // held for a job of the default printer
  StandardOutput,  // the program's standard output, in UTF-8
};

struct OpenFile {
  bool used = false;
  Way way = Way::Direct;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temporary, target;
  std::string held;  // the bytes of a held file or a spooler job
  bool failed = false;
  posix::TerminalText shown{true, false};
};

OpenFile gFiles[kMaxFiles];
unsigned gTemporaryCount = 0;

uint16_t DosErrorOf(DWORD error, bool writing) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return kDosFileNotFound;  // as a missing folder on the other systems
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return kDosPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kDosTooManyFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return kDosAccessDenied;
    case ERROR_INVALID_HANDLE: return kDosInvalidHandle;
    default: return writing ? kDosDiskWriteError : kDosAccessDenied;
  }
}

std::wstring WideName(Text name) { return WideGlyphs(name.chars, name.length, false); }

// The full path and whether it names a device (\\.\ after the full path is made).
std::wstring FullPath(const std::wstring& path, size_t& namePart) {
  wchar_t* part = nullptr;
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, full.data(), &part);
  full.resize(n);
  namePart = part != nullptr ? static_cast<size_t>(part - full.data()) : full.size();
  return full;
}

bool IsDevicePath(const std::wstring& full) { return full.rfind(L"\\\\.\\", 0) == 0; }

bool IsConsole(HANDLE h) {
  DWORD mode;
  return GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

uint16_t WriteWhole(HANDLE h, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    DWORD chunk = count > 65536 ? 65536 : static_cast<DWORD>(count), done = 0;
    if (!WriteFile(h, p, chunk, &done, nullptr)) return DosErrorOf(GetLastError(), true);
    if (done == 0) return kDosDiskWriteError;
    p += done, count -= done;
  }
  return kDosOk;
}

uint16_t WriteConsoleText(HANDLE h, const std::string& utf8) {
  std::wstring text = WideOfUtf8(utf8);
  DWORD written = 0;
  if (!text.empty() && !WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
    return kDosDiskWriteError;
  return kDosOk;
}

// Opens a device, a console or a file to be written as the bytes come.
uint16_t OpenDirect(const std::wstring& path, bool device, OpenFile& f) {
  f.handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         device ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f.handle == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), true);
  f.way = IsConsole(f.handle) ? Way::Console : Way::Direct;
  return kDosOk;
}

uint16_t OpenNamed(Text name, OpenFile& f) {
  std::wstring path = WideName(name);
  size_t namePart = 0;
  std::wstring full = FullPath(path, namePart);
  if (IsDevicePath(full)) return OpenDirect(full, true, f);
  DWORD attributes = GetFileAttributesW(full.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return kDosAccessDenied;
  f.target = full;
  for (int attempt = 0; attempt < 100; ++attempt) {
    f.temporary = full.substr(0, namePart) + L"~tavrin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++gTemporaryCount) + L".tmp";
    f.handle = CreateFileW(f.temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (f.handle != INVALID_HANDLE_VALUE) {
      f.way = Way::Replacing;
      return kDosOk;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  DWORD error = GetLastError();
  f.temporary.clear();
  if (exists && error == ERROR_ACCESS_DENIED) {
    // The folder takes no new file; the old file is written over at the end, if it lets us.
    HANDLE probe = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), true);
    CloseHandle(probe);
    f.way = Way::Held;
    return kDosOk;
  }
  return DosErrorOf(error, true);
}

std::wstring EnvironmentValue(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(n);
  return value;
}

std::wstring DefaultPrinter() {
  DWORD n = 0;
  GetDefaultPrinterW(nullptr, &n);
  if (n == 0) return {};
  std::wstring name(n, L'\0');
  if (!GetDefaultPrinterW(name.data(), &n)) return {};
  name.resize(n > 0 ? n - 1 : 0);
  return name;
}

// The run as one RAW job of the default printer: the bytes exactly, as a printer port gets them.
uint16_t SubmitJob(const std::string& bytes) {
  std::wstring printer = DefaultPrinter();
  HANDLE h = nullptr;
  if (printer.empty() || !OpenPrinterW(printer.data(), &h, nullptr)) return kDosFileNotFound;
  wchar_t docName[] = L"Tavrin", dataType[] = L"RAW";
  DOC_INFO_1W doc = {docName, nullptr, dataType};
  uint16_t code = kDosDiskWriteError;
  if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)) != 0) {
    bool ok = StartPagePrinter(h) != 0;
    for (size_t at = 0; ok && at < bytes.size();) {
      DWORD written = 0, chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 65536));
      ok = WritePrinter(h, const_cast<char*>(bytes.data() + at), chunk, &written) && written > 0;
      at += written;
    }
    ok = EndPagePrinter(h) && ok;
    ok = EndDocPrinter(h) && ok;
    if (ok) code = kDosOk;
  }
  ClosePrinter(h);
  return code;
}

bool DefaultPrinterReady() {
  std::wstring printer = DefaultPrinter();
  HANDLE h = nullptr;
  if (printer.empty() || !OpenPrinterW(printer.data(), &h, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  bool ready = true;
  if (needed > 0) {
    std::vector<BYTE> info(needed);
    if (GetPrinterW(h, 2, info.data(), needed, &needed)) {
      DWORD status = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->Status;
      ready = (status & (PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE |
                         PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_NOT_AVAILABLE)) == 0;
    }
  }
  ClosePrinter(h);
  return ready;
}

uint16_t OpenPrinterTarget(OpenFile& f) {
  std::wstring path = EnvironmentValue(L"TAVRIN_LPT1");
  if (path.empty()) {
    if (DefaultPrinter().empty()) return kDosFileNotFound;
    f.way = Way::Spooler;
    return kDosOk;
  }
  size_t namePart = 0;
  std::wstring full = FullPath(path, namePart);
  return OpenDirect(full, IsDevicePath(full) || path.rfind(L"\\\\", 0) == 0, f);
}

OpenFile* FileOf(int16_t handle) {
  if (handle < 0 || handle >= kMaxFiles || !gFiles[handle].used) return nullptr;
  return &gFiles[handle];
}

void Release(OpenFile& f) {
  if (f.handle != INVALID_HANDLE_VALUE) CloseHandle(f.handle);
  if (!f.temporary.empty()) DeleteFileW(f.temporary.c_str());
  f = OpenFile{};
}

uint16_t Commit(OpenFile& f) {
  switch (f.way) {
    case Way::Replacing: {
      CloseHandle(f.handle);
      f.handle = INVALID_HANDLE_VALUE;
      bool exists = GetFileAttributesW(f.target.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (exists && ReplaceFileW(f.target.c_str(), f.temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                 nullptr, nullptr)) {
        f.temporary.clear();
        return kDosOk;
      }
      if (MoveFileExW(f.temporary.c_str(), f.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        f.temporary.clear();
        return kDosOk;
      }
      return DosErrorOf(GetLastError(), true);
    }
    case Way::Held: {
      HANDLE h = CreateFileW(f.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), true);
      uint16_t code = WriteWhole(h, f.held.data(), f.held.size());
      if (code == kDosOk && !SetEndOfFile(h)) code = kDosDiskWriteError;
      CloseHandle(h);
      return code;
    }
    case Way::Console: return WriteConsoleText(f.handle, posix::EndOfTerminalText(f.shown));
    case Way::Spooler: return SubmitJob(f.held);
    default: return kDosOk;
  }
}

}  // namespace

std::wstring WideOfUtf8(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::wstring WideGlyphs(const uint8_t* bytes, size_t count, bool keepLineEnds) {
  std::wstring out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (keepLineEnds && (b == '\r' || b == '\n'))
      out += static_cast<wchar_t>(b);
    else
      out += static_cast<wchar_t>(b == 0 ? U' ' : Cp437ToUnicode(b));
  }
  return out;
}

void CloseAllFiles() {
  for (OpenFile& f : gFiles)
    if (f.used) Release(f);
}

uint8_t PrinterStatus() {
  std::wstring path = EnvironmentValue(L"TAVRIN_LPT1");
  if (path.empty()) return DefaultPrinterReady() ? kReadyStatus : kNotReadyStatus;
  size_t namePart = 0;
  std::wstring full = FullPath(path, namePart);
  bool device = IsDevicePath(full) || path.rfind(L"\\\\", 0) == 0;
  // A file that does not exist yet is created, as the run would create it.
  HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         device ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNotReadyStatus;
  CloseHandle(h);
  return kReadyStatus;
}

}  // namespace win

using win::gFiles;

uint16_t HostOpenFile(HostFileTarget target, Text name, int16_t& handle) {
  int16_t slot = 0;
  while (slot < win::kMaxFiles && gFiles[slot].used) ++slot;
  if (slot == win::kMaxFiles) return kDosTooManyFiles;
  win::OpenFile f;
  uint16_t code = kDosOk;
  switch (target) {
    case HostFileTarget::Path: code = win::OpenNamed(name, f); break;
    case HostFileTarget::Printer: code = win::OpenPrinterTarget(f); break;
    case HostFileTarget::StandardOutput: f.way = win::Way::StandardOutput; break;  // written to, never closed
  }
  if (code != kDosOk) {
    win::Release(f);
    return code;
  }
  f.used = true;
  gFiles[slot] = std::move(f);
  handle = slot;
  return kDosOk;
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  win::OpenFile* f = win::FileOf(handle);
  if (f == nullptr) return kDosInvalidHandle;
  if (count == 0) return kDosOk;
  uint16_t code = kDosOk;
  switch (f->way) {
    case win::Way::Held:
    case win::Way::Spooler: f->held.append(reinterpret_cast<const char*>(bytes), count); break;
    case win::Way::Console: {
      code = win::WriteConsoleText(f->handle, posix::ShownOnTerminal(f->shown, bytes, count));
      win::ForgetShownScreen();
      break;
    }
    case win::Way::StandardOutput: {
      std::string text;
      for (uint16_t i = 0; i < count; ++i)
        AppendUtf8(text, bytes[i] < 0x80 ? char32_t{bytes[i]} : Cp437ToUnicode(bytes[i]));
      code = win::WriteWhole(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size());
      break;
    }
    default: code = win::WriteWhole(f->handle, bytes, count); break;
  }
  if (code != kDosOk) f->failed = true;
  return code;
}

uint16_t HostCloseFile(int16_t handle) {
  win::OpenFile* f = win::FileOf(handle);
  if (f == nullptr) return kDosInvalidHandle;
  uint16_t code = f->failed ? static_cast<uint16_t>(kDosDiskWriteError) : win::Commit(*f);
  win::Release(*f);
  return code;
}

uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count) {
  win::OpenFile* f = win::FileOf(handle);
  if (f == nullptr) return kDosInvalidHandle;
  if (count > 0 && !f->failed && (f->way == win::Way::Direct || f->way == win::Way::Console))
    HostWriteFile(handle, lastBytes, count);
  if (f->way == win::Way::Console) win::WriteConsoleText(f->handle, posix::EndOfTerminalText(f->shown));
  win::Release(*f);
  return kDosOk;
}

bool FileExists(Text name) {
  std::wstring path = win::WideName(name);
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
