// What the system and the emulated PC ask of the Windows reader's host: the console host, or
// the plain output when the standard output is no console (it shows nothing, reads no key
// and never pauses). And the larger text, read from the program's own file.
#include <string>

#include "document/larger_text.h"
#include "host/pc/emulated_pc.h"
#include "host/windows/windows_host.h"
#include "machine/host_services.h"

using win::gHost;

void Terminate(uint8_t exitCode) {
  if (!gHost.console) {
    win::CloseAllFiles();
    std::exit(exitCode);
  }
  win::EndProgram(exitCode);
}

void PauseMs(uint16_t milliseconds) {
  if (!gHost.console) return;
  win::TakeTypedAhead();
  if (win::KeysPressing()) return;  // not even shown: keys typed ahead skip frames
  win::PresentNow();
  uint64_t deadline = win::MonotonicMs() + milliseconds;
  for (uint64_t now = win::MonotonicMs(); now < deadline && !win::KeysPressing(); now = win::MonotonicMs())
    win::Pump(static_cast<int>(deadline - now));
}

namespace pc {

void HostWaitForKey() {
  if (!gHost.console) Terminate(0);
  win::TakeTypedAhead();
  while (!win::KeyInBuffer()) {
    win::PresentNow();
    win::Pump(-1);
  }
}

void HostPollKeys() {
  if (!gHost.console) return;
  win::TakeTypedAhead();
  if (!win::KeyInBuffer() && win::MonotonicMs() - gHost.lastPresentMs >= win::kPollPresentMs) win::PresentNow();
}

void HostIdle() {
  if (!gHost.console) return;
  win::FeedKeyboard();
  if (win::KeyInBuffer()) return;
  win::PresentNow();
  win::Pump(-1);
}

void HostRingBell() {
  if (gHost.console) win::RingBell();
}

uint8_t HostPrinterStatus() { return win::PrinterStatus(); }

}  // namespace pc

namespace {

uint8_t gLargerText[kLargerTextSize];
uint32_t gLargerIndex[kLargerIndexEntries];  // its line index

bool ReadAt(HANDLE file, uint8_t* into, uint32_t count, uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
  while (count > 0) {
    DWORD got = 0;
    if (!ReadFile(file, into, count, &got, nullptr) || got == 0) return false;
    into += got, count -= got;
  }
  return true;
}

}  // namespace

// The larger form rides after the program's image, which Windows' loader never reads. The
// text is read whole into the program's table, and its index built there: the index that the
// file carries before the text is passed over.
bool HostLargerText(const uint8_t*& text, uint32_t& length, uint32_t*& index, CarriedIndex&) {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  uint8_t trailer[kTrailerSize];
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= static_cast<LONGLONG>(kTrailerSize) &&
            ReadAt(file, trailer, kTrailerSize, static_cast<uint64_t>(size.QuadPart) - kTrailerSize) &&
            IsTextTrailer(trailer, static_cast<uint64_t>(size.QuadPart));
  if (ok) {
    length = ReadLittle32(trailer);
    ok = ReadAt(file, gLargerText, length, ReadLittle32(trailer + 4));
  }
  CloseHandle(file);
  if (ok) text = gLargerText, index = gLargerIndex;
  return ok;
}
