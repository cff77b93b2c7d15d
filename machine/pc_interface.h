// The PC's own interfaces as the system sees them: BIOS calls through a register block,
// I/O ports, the text screen memory and the interrupt flag. A real PC or the emulated one
// in host/pc answers them; the system does not know which.
#pragma once
#include <cstdint>

struct RegisterBlock {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
};

inline constexpr uint16_t kZeroFlag = 0x0040;  // flags bit 6

inline uint8_t HighByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint8_t LowByte(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
inline uint16_t MakeWord(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

// BIOS interrupts that the system calls.
inline constexpr uint8_t kVideoBios = 0x10;
inline constexpr uint8_t kKeyboardBios = 0x16;
inline constexpr uint8_t kPrinterBios = 0x17;
inline constexpr uint8_t kMultiplexInterrupt = 0x2F;  // function 1680h: release the time slice

// Runs a BIOS service; every register of the block is written back.
void CallInterrupt(uint8_t number, RegisterBlock& regs);

uint8_t PortRead(uint16_t port);
void PortWrite(uint16_t port, uint8_t value);

// One 16-bit store or load in real-mode memory at segment:offset (the text screen memory
// is all the system addresses). A store outside the screen page lands nowhere.
void MemoryStoreWord(uint16_t segment, uint16_t offset, uint16_t word);
uint16_t MemoryLoadWord(uint16_t segment, uint16_t offset);
// A run of text screen cells: count words from segment:offset on, each the attribute over
// one of the characters, as count stores of MemoryStoreWord would leave them.
void MemoryStoreCells(uint16_t segment, uint16_t offset, uint8_t attribute, const uint8_t* chars, uint16_t count);

void MaskInterrupts();
void UnmaskInterrupts();

// The display as the system found it at start, and the console's colour: the system keeps
// both (screen/adapter.cpp, screen/console.cpp); a host that writes on the screen itself or
// records it only reads them (DOS's Ctrl-Break text, the DOS test build's screen records).
inline constexpr uint8_t kAdapterMono = 1;
inline constexpr uint8_t kAdapterCga = 2;
inline constexpr uint8_t kAdapterEgaVga = 3;

// What is known about the display adapter: DetectScreen (screen/adapter.h) sets the first
// three from the mode found at start, start-up classifies the adapter.
struct ScreenInfo {
  uint16_t ScreenSegment = 0xB800;       // the text screen's segment: B000h in mode 7, else B800h
  bool RetraceWait = false;              // writes wait for a retrace (a colour adapter without EGA or VGA)
  uint8_t CursorTopLine = 6;             // the visible cursor's top scan line: 12 monochrome, else 6
  uint8_t AdapterKind = kAdapterEgaVga;  // kAdapterMono, kAdapterCga or kAdapterEgaVga
};

extern ScreenInfo Screen;
extern uint8_t CurrentColor;  // the console's attribute: console output and freed rows use it
