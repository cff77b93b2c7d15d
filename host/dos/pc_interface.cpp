// The PC's interfaces on the real machine: interrupts through the vector table, the I/O
// ports, memory outside the program's segment through FS, and the interrupt flag. After
// each interrupt a pending Ctrl-Break ends the program; a wait for a key that is not there
// yet first passes the test build's hook.
#include "host/dos/dos_host.h"

// Written in assembly (start.cpp): its arguments on the stack, whatever the build passes in registers.
extern "C" __attribute__((regparm(0))) void DosInterrupt(uint32_t number, RegisterBlock* regs);

namespace {

bool KeyBufferEmpty() {
  return MemoryLoadWord(dos::kBiosDataSegment, dos::kKeyHeadOffset) ==
         MemoryLoadWord(dos::kBiosDataSegment, dos::kKeyTailOffset);
}

bool IsIdleCall(uint8_t number, const RegisterBlock& regs) {
  return number == kMultiplexInterrupt && regs.ax == 0x1680;
}

// Reads and the idle call wait for a key; the key-waiting test (AH = 1 or 11h) does not.
bool WaitsForKey(uint8_t number, const RegisterBlock& regs) {
  uint8_t function = HighByte(regs.ax);
  if (number == kKeyboardBios) return function == 0x00 || function == 0x10;
  return IsIdleCall(number, regs);
}

}  // namespace

void CallInterrupt(uint8_t number, RegisterBlock& regs) {
  bool idle = IsIdleCall(number, regs);
  if (WaitsForKey(number, regs) && KeyBufferEmpty()) dos::HookKeyWait();
  DosInterrupt(number, &regs);
  // Without a multitasker nobody took the time slice (AL is not 0): sleep instead of
  // letting the caller's polling loop spin.
  if (idle && LowByte(regs.ax) != 0 && KeyBufferEmpty()) dos::Halt();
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

}  // namespace dos
