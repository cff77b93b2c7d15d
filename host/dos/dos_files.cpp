// The host's file services on interrupt 21h: create or open, write, close and the
// attribute test, with DOS's own error codes. "LPT1" is DOS's printer device.
#include "host/dos/real_pc.h"
#include "machine/host_services.h"

namespace {

constexpr int16_t kStandardOutputHandle = 1;

// A name as DOS takes it: the characters and a 0.
struct DosName {
  char chars[kFileNameLength + 1];
};

DosName MakeName(Text name) {
  DosName dosName;
  uint8_t n = name.length < kFileNameLength ? name.length : kFileNameLength;
  for (uint8_t i = 0; i < n; ++i) dosName.chars[i] = static_cast<char>(name.chars[i]);
  dosName.chars[n] = 0;
  return dosName;
}

uint16_t OffsetOf(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// Create or truncate (3Ch) for a file, open for writing (3Dh) for a device: the printer is
// opened, so that a missing one is an error, not a new file of its name.
RegisterBlock OpenCall(HostFileTarget target, const DosName& name) {
  RegisterBlock r;
  r.ax = target == HostFileTarget::Path ? 0x3C00 : 0x3D01;
  r.dx = OffsetOf(name.chars);
  return r;
}

}  // namespace

uint16_t HostOpenFile(HostFileTarget target, Text name, int16_t& handle) {
  if (target == HostFileTarget::StandardOutput) {
    handle = kStandardOutputHandle;
    return kDosOk;
  }
  DosName dosName = MakeName(target == HostFileTarget::Printer ? Text("LPT1") : name);
  RegisterBlock r = dos::CallDos(OpenCall(target, dosName));
  if (dos::Failed(r)) return r.ax;
  handle = static_cast<int16_t>(r.ax);
  return kDosOk;
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  RegisterBlock r;
  r.ax = 0x4000;
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.dx = OffsetOf(bytes);
  r = dos::CallDos(r);
  if (dos::Failed(r)) return r.ax;
  return r.ax < count ? kDosDiskWriteError : kDosOk;  // a short write: the disk is full
}

uint16_t HostCloseFile(int16_t handle) {
  if (handle == kStandardOutputHandle) return kDosOk;  // stays open for DOS's own use
  RegisterBlock r;
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  r = dos::CallDos(r);
  return dos::Failed(r) ? r.ax : uint16_t{kDosOk};
}

// DOS has nothing to take back: the last bytes are written and the file is closed, as a
// close does.
uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count) {
  if (count > 0) HostWriteFile(handle, lastBytes, count);
  return HostCloseFile(handle);
}

bool FileExists(Text name) {
  DosName dosName = MakeName(name);
  RegisterBlock r;
  r.ax = 0x4300;  // get the attributes
  r.dx = OffsetOf(dosName.chars);
  return !dos::Failed(dos::CallDos(r));
}
