// Adapter detection, the blink switch, the cursor shapes and direct screen writing.
#include "screen/adapter.h"

#include "machine/pc_interface.h"

ScreenInfo Screen;

namespace {

constexpr uint16_t kModeControlPort = 0x3D8;
constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kBlinkOffModeControl = 0x09;  // 80-column text, video on, blink bit clear
constexpr uint8_t kBlinkOnModeControl = 0x29;
constexpr uint16_t kLastCellOffset = 3998;

void SetBlinkBios(uint8_t blink) {
  RegisterBlock r;
  r.ax = 0x1003;
  r.bx = blink;
  CallInterrupt(kVideoBios, r);
}

void SetBlink(uint8_t kind, bool on) {
  if (kind == 2) PortWrite(kModeControlPort, on ? kBlinkOnModeControl : kBlinkOffModeControl);
  if (kind == 3) SetBlinkBios(on ? 1 : 0);
}

// Waits for a moment at which a store does not show as snow: a vertical retrace, or the
// start of the next horizontal retrace.
void WaitForRetrace() {
  uint8_t status;
  do {
    status = PortRead(kStatusPort);
    if (status & 0x08) return;
  } while (status & 0x01);
  while ((PortRead(kStatusPort) & 0x01) == 0) {
  }
}

}  // namespace

uint8_t GetVideoMode() {
  RegisterBlock r;
  r.ax = 0x0F00;
  CallInterrupt(kVideoBios, r);
  return LowByte(r.ax);
}

bool HasEgaOrVga() {
  RegisterBlock r;
  r.ax = 0x1C00;
  r.cx = 0x0007;
  CallInterrupt(kVideoBios, r);
  if (LowByte(r.ax) == 0x1C) return true;
  r.ax = 0x1200;
  r.bx = MakeWord(HighByte(r.bx), 0x32);
  CallInterrupt(kVideoBios, r);
  if (LowByte(r.ax) == 0x12) return true;
  r.ax = MakeWord(0x12, LowByte(r.ax));
  r.bx = MakeWord(HighByte(r.bx), 0x10);
  r.cx = 0xFFFF;
  CallInterrupt(kVideoBios, r);
  return r.cx != 0xFFFF;
}

void DetectScreen() {
  if (GetVideoMode() == 7) {
    Screen.ScreenSegment = 0xB000;
    Screen.RetraceWait = false;
  } else {
    Screen.ScreenSegment = 0xB800;
    Screen.RetraceWait = !HasEgaOrVga();
  }
  Screen.CursorTopLine = Screen.ScreenSegment == 0xB000 ? 12 : 6;
}

bool IsColorScreen() { return Screen.ScreenSegment == 0xB800; }

void BlinkOff(uint8_t kind) { SetBlink(kind, false); }

void BlinkOn(uint8_t kind) { SetBlink(kind, true); }

void SetCursorShape(uint8_t top, uint8_t bottom) {
  RegisterBlock r;
  r.ax = 0x0100;
  r.cx = MakeWord(top, bottom);
  CallInterrupt(kVideoBios, r);
}

void CursorOn() { SetCursorShape(Screen.CursorTopLine, static_cast<uint8_t>(Screen.CursorTopLine + 1)); }

void CursorOff() { SetCursorShape(14, 0); }

// Without the retrace wait the text is one run of stores; with it, each cell waits for its
// own moment.
void WriteAt(uint8_t column, uint8_t row, uint8_t attribute, Text text) {
  if (column < 1 || row < 1) return;
  uint32_t offset = (row - 1) * 160u + (column - 1) * 2u;
  if (offset > kLastCellOffset) return;
  uint32_t room = (kLastCellOffset - offset) / 2 + 1;
  uint8_t count = text.length < room ? text.length : static_cast<uint8_t>(room);
  if (!Screen.RetraceWait) {
    MemoryStoreCells(Screen.ScreenSegment, static_cast<uint16_t>(offset), attribute, text.chars, count);
    return;
  }
  for (uint8_t i = 0; i < count; ++i, offset += 2) {
    MaskInterrupts();
    WaitForRetrace();
    MemoryStoreWord(Screen.ScreenSegment, static_cast<uint16_t>(offset), MakeWord(attribute, text.chars[i]));
    UnmaskInterrupts();
  }
}

String255 Replicate(uint8_t c, uint8_t count) {
  String255 s;
  for (uint8_t i = 0; i < count; ++i) s.chars[i] = c;
  s.length = count;
  return s;
}
