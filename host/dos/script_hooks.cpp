// The hooks of the test build: keys from KEYS.BIN (16-bit words, scan code and character
// as the keyboard BIOS gives them; FFFFh is a Ctrl-Break, FFFEh DOS's Ctrl-C) pushed into
// the BIOS keyboard buffer one at a time when the program waits for a key; the text screen
// memory appended to SCREENS.BIN at every wait, pause and exit (a kind byte K, P or X, the
// 4000 bytes, the cursor as the BIOS keeps it: column, row, end line, start line, then the
// VGA's blink bit, 1 or 0, or FFh without EGA or VGA); pauses skipped; RESULT.BIN written
// at the exit.
#include "host/dos/dos_host.h"
#include "host/dos/hooks.h"
#include "host/dos/real_pc.h"

extern "C" uint8_t __bss_end[];

namespace dos {
namespace {

constexpr uint16_t kMaxKeys = 128;
constexpr uint16_t kBreakKey = 0xFFFF;     // Ctrl-Break from the keyboard
constexpr uint16_t kDosBreakKey = 0xFFFE;  // DOS's Ctrl-C, as its check calls interrupt 23h
constexpr uint16_t kScreenBytes = 4000;
constexpr uint16_t kCursorPositionOffset = 0x50, kCursorShapeOffset = 0x60;  // BIOS data, page 0
constexpr uint8_t kMaxPortWrites = 8;
constexpr uint16_t kModeControlPort = 0x3D8;
constexpr uint16_t kStatusPort = 0x3DA, kAttributePort = 0x3C0;
constexpr uint8_t kAttributeModeIndex = 0x30;  // register 10h, display kept on
constexpr uint8_t kStackPattern = 0xA5;
constexpr uint16_t kNoExit = 0xFFFF;  // the script ran out while the program waited
constexpr uint16_t kBufferStartOffset = 0x80, kBufferEndOffset = 0x82;

// RESULT.BIN, little-endian as the test reads it.
struct __attribute__((packed)) Result {
  uint16_t exitCode;
  uint8_t adapterKind;
  uint16_t screenSegment;
  uint8_t retraceWait;
  uint16_t stackUsed;  // bytes of stack the run touched at most
  uint8_t portWriteCount;
  uint8_t portWrites[kMaxPortWrites];  // values written to port 3D8h, in order
};
static_assert(sizeof(Result) == 17);

uint16_t gKeys[kMaxKeys];
uint16_t gKeyCount = 0, gNextKey = 0;
int16_t gScreens = -1;
Result gResult;
uint8_t* gStackFloor = nullptr;  // the lowest address the pattern was laid from

uint16_t OffsetOf(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

int16_t OpenFile(const char* name, uint16_t function) {
  RegisterBlock r;
  r.ax = function;
  r.dx = OffsetOf(name);
  r = CallDos(r);
  return Failed(r) ? -1 : static_cast<int16_t>(r.ax);
}

uint16_t Transfer(uint8_t function, int16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  RegisterBlock r;
  r.ax = MakeWord(function, 0);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.ds = segment;
  r.dx = offset;
  r = CallDos(r);
  return Failed(r) ? 0 : r.ax;
}

void CloseHandle(int16_t handle) {
  RegisterBlock r;
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  CallDos(r);
}

void ReadKeys() {
  int16_t keys = OpenFile("KEYS.BIN", 0x3D00);
  if (keys < 0) return;
  gKeyCount = static_cast<uint16_t>(Transfer(0x3F, keys, 0, OffsetOf(gKeys), sizeof(gKeys)) / 2);
  CloseHandle(keys);
}

// Bit 3 of the attribute controller's mode register: attribute bit 7 blinks. Reading the
// status port first sets the controller to take an index; 20h in it keeps the display on.
uint8_t BlinkBit() {
  if (Screen.AdapterKind != kAdapterEgaVga) return 0xFF;
  PortRead(kStatusPort);
  asm volatile("outb %b0, %w1" : : "a"(uint8_t{kAttributeModeIndex}), "d"(kAttributePort));
  uint8_t mode = PortRead(kAttributePort + 1);
  PortRead(kStatusPort);
  return (mode >> 3) & 1;
}

void RecordScreen(uint8_t kind) {
  if (gScreens < 0) return;
  Transfer(0x40, gScreens, 0, OffsetOf(&kind), 1);
  Transfer(0x40, gScreens, Screen.ScreenSegment, 0, kScreenBytes);
  uint16_t cursor[2] = {MemoryLoadWord(kBiosDataSegment, kCursorPositionOffset),
                        MemoryLoadWord(kBiosDataSegment, kCursorShapeOffset)};
  Transfer(0x40, gScreens, 0, OffsetOf(cursor), sizeof cursor);
  uint8_t blink = BlinkBit();
  Transfer(0x40, gScreens, 0, OffsetOf(&blink), 1);
}

// Appends a key to the BIOS keyboard buffer, as the keyboard interrupt does.
void PushKey(uint16_t key) {
  MaskInterrupts();
  uint16_t tail = MemoryLoadWord(kBiosDataSegment, kKeyTailOffset);
  MemoryStoreWord(kBiosDataSegment, tail, key);
  tail = static_cast<uint16_t>(tail + 2);
  if (tail >= MemoryLoadWord(kBiosDataSegment, kBufferEndOffset))
    tail = MemoryLoadWord(kBiosDataSegment, kBufferStartOffset);
  MemoryStoreWord(kBiosDataSegment, kKeyTailOffset, tail);
  UnmaskInterrupts();
}

// Ctrl-Break as the BIOS gives it: a 0 word in the buffer, then interrupt 1Bh.
void PushBreak() {
  PushKey(0);
  asm volatile("int $0x1B" ::: "memory");
}

uint8_t* StackPointer() {
  uint8_t* sp;
  asm volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

void LayStackPattern() {
  gStackFloor = __bss_end;
  for (uint8_t* p = gStackFloor; p < StackPointer() - 64; ++p) *p = kStackPattern;
}

uint16_t StackUsed() {
  uint8_t* p = gStackFloor;
  while (*p == kStackPattern) ++p;
  return static_cast<uint16_t>(0xFFF0 - OffsetOf(p));
}

void WriteResult(uint16_t exitCode) {
  RecordScreen('X');
  if (gScreens >= 0) CloseHandle(gScreens);
  gScreens = -1;
  gResult.exitCode = exitCode;
  gResult.adapterKind = Screen.AdapterKind;
  gResult.screenSegment = Screen.ScreenSegment;
  gResult.retraceWait = Screen.RetraceWait ? 1 : 0;
  gResult.stackUsed = StackUsed();
  int16_t result = OpenFile("RESULT.BIN", 0x3C00);
  if (result < 0) return;
  Transfer(0x40, result, 0, OffsetOf(&gResult), sizeof(gResult));
  CloseHandle(result);
}

}  // namespace

void HookStart() {
  LayStackPattern();
  ReadKeys();
  gScreens = OpenFile("SCREENS.BIN", 0x3C00);
}

void HookKeyWait() {
  RecordScreen('K');
  if (gNextKey >= gKeyCount) {
    WriteResult(kNoExit);
    RestoreVectors();
    RegisterBlock r;
    r.ax = 0x4CFE;
    CallDos(r);
  }
  uint16_t key = gKeys[gNextKey++];
  if (key == kBreakKey) return PushBreak();
  if (key == kDosBreakKey) {
    asm volatile("int $0x23" ::: "memory");
    return;
  }
  PushKey(key);
}

bool HookPause() {
  RecordScreen('P');
  return false;
}

void HookPortWrite(uint16_t port, uint8_t value) {
  if (port == kModeControlPort && gResult.portWriteCount < kMaxPortWrites)
    gResult.portWrites[gResult.portWriteCount++] = value;
}

void HookExit(uint8_t exitCode) { WriteResult(exitCode); }

}  // namespace dos
