// The host services of a DOS program: the command tail of the PSP as the parameters, the
// pause on the BIOS timer, the break vectors, and the exit through interrupt 21h function 4Ch.
#include "host/dos/dos_host.h"

#include "host/dos/hooks.h"
#include "host/dos/real_pc.h"
#include "machine/host_services.h"

extern "C" void DosBiosBreakHandler();
extern "C" void DosDosBreakHandler();
extern "C" void DosCriticalHandler();

namespace dos {
namespace {

constexpr uint16_t kTailOffset = 0x80;  // in the PSP: length byte, text, CR
constexpr uint8_t kTailCapacity = 127;
constexpr uint8_t kBiosBreak = 0x1B, kDosBreak = 0x23, kCriticalError = 0x24;
constexpr uint16_t kTickOffset = 0x6C;  // BIOS timer count, 18.2 ticks a second
constexpr uint16_t kMsPerTick = 55;

// The command tail, copied at start: the PSP's copy is also DOS's default transfer area.
uint8_t gTail[kTailCapacity];
uint8_t gTailLength = 0;
uint32_t gSavedBiosBreak = 0;  // segment:offset of the vector before ours

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

void CopyCommandTail() {
  const uint8_t* psp = nullptr;  // the PSP starts the program's segment
  asm("" : "+r"(psp));
  uint8_t length = psp[kTailOffset];
  if (length > kTailCapacity) length = kTailCapacity;
  for (uint8_t i = 0; i < length; ++i) gTail[i] = psp[kTailOffset + 1 + i];
  gTailLength = length;
}

uint32_t GetVector(uint8_t number) {
  RegisterBlock r;
  r.ax = MakeWord(0x35, number);
  r = CallDos(r);
  return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

void SetVector(uint8_t number, uint16_t segment, uint16_t offset) {
  RegisterBlock r;
  r.ax = MakeWord(0x25, number);
  r.ds = segment;
  r.dx = offset;
  CallDos(r);
}

uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

uint16_t OffsetOf(void (*handler)()) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)); }

// Finds the parameter n (1-based) in the tail: its start and length; false when missing.
bool FindArgument(uint8_t n, uint8_t& start, uint8_t& length) {
  uint8_t i = 0;
  for (uint8_t count = 0;;) {
    while (i < gTailLength && IsBlank(gTail[i])) ++i;
    if (i >= gTailLength || gTail[i] == '\r') return false;
    start = i;
    while (i < gTailLength && !IsBlank(gTail[i]) && gTail[i] != '\r') ++i;
    length = static_cast<uint8_t>(i - start);
    if (++count == n) return true;
  }
}

}  // namespace

void StartHost() {
  CopyCommandTail();
  gSavedBiosBreak = GetVector(kBiosBreak);
  uint16_t cs = CodeSegment();
  SetVector(kBiosBreak, cs, OffsetOf(DosBiosBreakHandler));
  SetVector(kDosBreak, cs, OffsetOf(DosDosBreakHandler));
  SetVector(kCriticalError, cs, OffsetOf(DosCriticalHandler));
  HookStart();
}

void RestoreVectors() {
  SetVector(kBiosBreak, static_cast<uint16_t>(gSavedBiosBreak >> 16), static_cast<uint16_t>(gSavedBiosBreak));
}

}  // namespace dos

// Counts timer ticks, sleeping between them; one more than the whole ticks, since the
// first one may come at once.
void PauseMs(uint16_t milliseconds) {
  if (!dos::HookPause()) return;
  uint16_t ticks = static_cast<uint16_t>((milliseconds + dos::kMsPerTick - 1) / dos::kMsPerTick + 1);
  uint16_t last = MemoryLoadWord(dos::kBiosDataSegment, dos::kTickOffset);
  while (ticks > 0) {
    dos::Halt();
    dos::TakeBreak();
    uint16_t now = MemoryLoadWord(dos::kBiosDataSegment, dos::kTickOffset);
    if (now != last) {
      last = now;
      --ticks;
    }
  }
}

uint8_t ArgumentCount() {
  uint8_t count = 0, start, length;
  while (dos::FindArgument(static_cast<uint8_t>(count + 1), start, length)) ++count;
  return count;
}

void ArgumentText(uint8_t n, String255& text) {
  uint8_t start = 0, length = 0;
  text.length = 0;
  if (n >= 1 && dos::FindArgument(n, start, length)) Assign(text, Text(dos::gTail + start, length));
}

void Terminate(uint8_t exitCode) {
  dos::HookExit(exitCode);
  dos::RestoreVectors();
  RegisterBlock r;
  r.ax = MakeWord(0x4C, exitCode);
  dos::CallDos(r);
  __builtin_unreachable();
}
