// The PC's interfaces on the real machine: interrupts through the vector table, the I/O
// ports, memory outside the program's segment through FS, and the interrupt flag. After
// each interrupt a pending Ctrl-Break ends the program; a wait for a key that is not there
// yet first passes the test build's hook, then sleeps until a key comes (the BIOS's own
// wait may spin).
#include "host/dos/real_pc.h"

#include "host/dos/hooks.h"
#include "machine/host_services.h"

// Written in assembly (start.cpp): its arguments on the stack, whatever the build passes in registers.
extern "C" __attribute__((regparm(0))) void DosInterrupt(uint32_t number, RegisterBlock* regs);

namespace {

bool KeyBufferEmpty() {
  return MemoryLoadWord(dos::kBiosDataSegment, dos::kKeyHeadOffset) ==
         MemoryLoadWord(dos::kBiosDataSegment, dos::kKeyTailOffset);
}

void EmptyKeyBuffer() {
  MaskInterrupts();
  MemoryStoreWord(dos::kBiosDataSegment, dos::kKeyHeadOffset,
                  MemoryLoadWord(dos::kBiosDataSegment, dos::kKeyTailOffset));
  UnmaskInterrupts();
}

bool IsIdleCall(uint8_t number, const RegisterBlock& regs) {
  return number == kMultiplexInterrupt && regs.ax == 0x1680;
}

bool IsKeyRead(uint8_t number, const RegisterBlock& regs) {
  return number == kKeyboardBios && (HighByte(regs.ax) == 0x00 || HighByte(regs.ax) == 0x10);
}

// Sleeps until the next interrupt unless a key is there. Interrupts are masked for the
// test, and STI takes effect only after the HLT that follows it, so a key that comes
// between the test and the sleep still wakes it.
void SleepUnlessKey() {
  MaskInterrupts();
  if (KeyBufferEmpty()) {
    dos::Halt();
  } else {
    UnmaskInterrupts();
  }
}

// The idle call: when no multitasker took the time slice (AL is not 0), sleeps instead of
// letting the caller's polling loop spin.
void Idle(RegisterBlock& regs) {
  DosInterrupt(kMultiplexInterrupt, &regs);
  if (LowByte(regs.ax) != 0) SleepUnlessKey();
}

// The video BIOS called directly, not through CallInterrupt (which looks for a break again).
RegisterBlock Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  RegisterBlock r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  DosInterrupt(kVideoBios, &r);
  return r;
}

// A line down from `row` (0-based); below the last one the screen scrolls up a row, the new
// row blank in the console's colour.
uint8_t NextRow(uint8_t row) {
  if (row < 24) return static_cast<uint8_t>(row + 1);
  Video(0x0601, MakeWord(CurrentColor, 0), 0x0000, 0x184F);
  return row;
}

// "^C" and a line end at the cursor, as the console writes them (in its colour, wrapping at
// column 80, scrolling at the bottom), by the video BIOS itself.
void WriteBreakText() {
  uint16_t at = Video(0x0300).dx;  // page 0's cursor: row in the high byte, column in the low
  uint8_t row = HighByte(at), column = LowByte(at);
  static constexpr uint8_t kBreakText[] = {'^', 'C'};
  for (uint8_t c : kBreakText) {
    Video(0x0200, 0, 0, MakeWord(row, column));
    Video(MakeWord(0x09, c), CurrentColor, 1);
    if (++column == 80) {
      column = 0;
      row = NextRow(row);
    }
  }
  Video(0x0200, 0, 0, MakeWord(NextRow(row), 0));
}

void WaitForKey() {
  while (KeyBufferEmpty()) {
    RegisterBlock idle;
    idle.ax = 0x1680;
    Idle(idle);
    dos::TakeBreak();
  }
}

}  // namespace

void CallInterrupt(uint8_t number, RegisterBlock& regs) {
  bool read = IsKeyRead(number, regs), idle = IsIdleCall(number, regs);
  if ((read || idle) && KeyBufferEmpty()) dos::HookKeyWait();
  if (read) WaitForKey();
  if (idle) {
    Idle(regs);
  } else {
    DosInterrupt(number, &regs);
  }
  dos::TakeBreak();
}

uint8_t PortRead(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "d"(port));
  return value;
}

void PortWrite(uint16_t port, uint8_t value) {
  dos::HookPortWrite(port, value);
  asm volatile("outb %b0, %w1" : : "a"(value), "d"(port));
}

void MemoryStoreWord(uint16_t segment, uint16_t offset, uint16_t word) {
  uint32_t at = offset;
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)" : : "r"(segment), "r"(word), "r"(at) : "memory");
}

uint16_t MemoryLoadWord(uint16_t segment, uint16_t offset) {
  uint32_t at = offset;
  uint16_t word;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %w0" : "=r"(word) : "r"(segment), "r"(at) : "memory");
  return word;
}

// FS is loaded once for the whole run: no interrupt handler changes it, and nothing here
// calls an interrupt.
void MemoryStoreCells(uint16_t segment, uint16_t offset, uint8_t attribute, const uint8_t* chars, uint16_t count) {
  asm volatile("movw %w0, %%fs" : : "r"(segment));
  for (; count > 0; --count, offset = static_cast<uint16_t>(offset + 2)) {
    uint32_t at = offset;
    asm volatile("movw %w0, %%fs:(%1)" : : "r"(MakeWord(attribute, *chars++)), "r"(at) : "memory");
  }
}

void MaskInterrupts() { asm volatile("cli" ::: "memory"); }
void UnmaskInterrupts() { asm volatile("sti" ::: "memory"); }

namespace dos {

RegisterBlock CallDos(RegisterBlock regs) {
  uint16_t segment;
  asm("movw %%ds, %w0" : "=r"(segment));
  if (regs.ds == 0) regs.ds = segment;
  regs.es = segment;
  DosInterrupt(kDosInterrupt, &regs);
  TakeBreak();
  return regs;
}

bool Failed(const RegisterBlock& regs) { return (regs.flags & kCarryFlag) != 0; }

void Halt() { asm volatile("sti\n\thlt" ::: "memory"); }

// Ctrl-Break: the key buffer emptied, "^C" and a line end at the cursor (unless DOS wrote
// them), exit code 255, without the viewer's shut-down.
void TakeBreak() {
  uint8_t from = gBreakRequested;
  if (from == 0) return;
  gBreakRequested = 0;
  EmptyKeyBuffer();
  if (from != kBreakFromDos) WriteBreakText();
  Terminate(kExitBreak);
}

}  // namespace dos
