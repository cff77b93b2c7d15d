// The BIOS services of the emulated PC: video (10h), keyboard (16h) and printer (17h).
// Each answers as the chosen adapter's BIOS would for the functions the system calls;
// an unknown function leaves the registers as they were.
#include <cstring>

#include "host/pc/emulated_pc.h"
#include "machine/pc_interface.h"

namespace pc {
namespace {

void SetLow(uint16_t& reg, uint8_t v) { reg = MakeWord(HighByte(reg), v); }
void SetHigh(uint16_t& reg, uint8_t v) { reg = MakeWord(v, LowByte(reg)); }

bool IsEgaClass(Machine& m) { return m.adapter == Adapter::Ega || m.adapter == Adapter::Vga; }

uint8_t* CellAt(Machine& m, int row, int column) { return &m.page[(row * kColumns + column) * 2]; }

// Blanks in the attribute: each cell one copy of the two bytes, which a compiler makes one store.
void FillCells(uint8_t* cells, int count, uint8_t attr) {
  const uint8_t blank[2] = {' ', attr};
  for (int i = 0; i < count; ++i) memcpy(&cells[i * 2], blank, 2);
}

void ClearPage(Machine& m, uint8_t attr) {
  FillCells(m.page, kColumns * kRows, attr);
  m.rows = AllRowsChanged();
}

void SetMode(Machine& m, uint8_t mode) {
  m.videoMode = mode & 0x7F;
  if ((mode & 0x80) == 0) ClearPage(m, kStartAttribute);
  m.cursorColumn = m.cursorRow = 0;
  bool mono = m.adapter == Adapter::Mda;
  m.cursorTop = mono ? 11 : 6;
  m.cursorBottom = mono ? 12 : 7;
  m.blinkEnabled = true;
  if (m.adapter == Adapter::Cga) m.modeControl = 0x29;
  m.hintCount = 0;
  m.hintsOverflowed = true;  // the whole page changed: no scroll to replay
}

void RecordHint(Machine& m, const ScrollHint& hint) {
  if (m.hintCount < kMaxScrollHints) {
    m.hints[m.hintCount++] = hint;
  } else {
    m.hintsOverflowed = true;
  }
}

// Scrolls the rectangle by `lines` rows (> 0 up, < 0 down, 0 clears it), filling the freed
// rows with blanks in `fill`. A rectangle outside the screen is cut to it.
void ScrollWindow(Machine& m, RegisterBlock& r, bool up) {
  int top = HighByte(r.cx), left = LowByte(r.cx), bottom = HighByte(r.dx), right = LowByte(r.dx);
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= kColumns) right = kColumns - 1;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int lines = LowByte(r.ax);
  if (lines == 0 || lines > height) lines = height;
  uint8_t fill = HighByte(r.bx);
  int width = right - left + 1;
  int kept = height - lines;              // rows that show other rows' cells afterwards
  int keptTo = up ? top : top + lines;    // where the first of them goes
  int keptFrom = up ? top + lines : top;  // and where it comes from
  int freedTop = up ? top + kept : top;   // the first of the freed rows
  if (width == kColumns) {                // whole rows lie end to end: one move and one fill
    memmove(CellAt(m, keptTo, 0), CellAt(m, keptFrom, 0), static_cast<size_t>(kept * kColumns * 2));
    FillCells(CellAt(m, freedTop, 0), lines * kColumns, fill);
  } else {
    for (int i = 0; i < kept; ++i) {
      int n = up ? i : kept - 1 - i;  // each row is read before it is written over
      memcpy(CellAt(m, keptTo + n, left), CellAt(m, keptFrom + n, left), static_cast<size_t>(width * 2));
    }
    for (int i = 0; i < lines; ++i) FillCells(CellAt(m, freedTop + i, left), width, fill);
  }
  MarkRowsScrolled(m, top, bottom, left, right, lines == height ? 0 : (up ? lines : -lines));
  if (lines == height) return;  // a clear: no rows move, the difference shows it
  RecordHint(m, ScrollHint{static_cast<uint8_t>(top), static_cast<uint8_t>(left), static_cast<uint8_t>(bottom),
                           static_cast<uint8_t>(right), static_cast<int8_t>(up ? lines : -lines), fill});
}

void Teletype(Machine& m, uint8_t c) {
  switch (c) {
    case 7:
      ++m.bells;
      HostRingBell();
      return;
    case 8:
      if (m.cursorColumn > 0) --m.cursorColumn;
      return;
    case 10:
      if (m.cursorRow < kRows - 1) ++m.cursorRow;
      return;
    case 13: m.cursorColumn = 0; return;
    default: break;
  }
  int at = (m.cursorRow * kColumns + m.cursorColumn) * 2;
  m.page[at] = c;
  MarkRowChanged(m, m.cursorRow);
  if (++m.cursorColumn >= kColumns) {
    m.cursorColumn = 0;
    if (m.cursorRow < kRows - 1) ++m.cursorRow;
  }
}

void VideoBios(Machine& m, RegisterBlock& r) {
  uint8_t ah = HighByte(r.ax), al = LowByte(r.ax);
  switch (ah) {
    case 0x00: SetMode(m, al); break;
    case 0x01:
      m.cursorTop = HighByte(r.cx);
      m.cursorBottom = LowByte(r.cx);
      break;
    case 0x02:
      m.cursorRow = HighByte(r.dx) < kRows ? HighByte(r.dx) : kRows - 1;
      m.cursorColumn = LowByte(r.dx) < kColumns ? LowByte(r.dx) : kColumns - 1;
      break;
    case 0x03:
      r.dx = MakeWord(m.cursorRow, m.cursorColumn);
      r.cx = MakeWord(m.cursorTop, m.cursorBottom);
      break;
    case 0x06: ScrollWindow(m, r, true); break;
    case 0x07: ScrollWindow(m, r, false); break;
    case 0x08: {
      int at = (m.cursorRow * kColumns + m.cursorColumn) * 2;
      r.ax = MakeWord(m.page[at + 1], m.page[at]);
      break;
    }
    case 0x0E: Teletype(m, al); break;
    case 0x0F:
      r.ax = MakeWord(kColumns, m.videoMode);
      SetHigh(r.bx, 0);
      break;
    case 0x10:
      if (al == 0x03 && IsEgaClass(m)) m.blinkEnabled = LowByte(r.bx) != 0;
      break;
    case 0x12:
      if (LowByte(r.bx) == 0x10 && IsEgaClass(m)) {
        r.bx = 0x0003;  // colour mode, 256 KiB
        r.cx = 0x0009;  // feature bits 0, switches 9
      } else if (LowByte(r.bx) == 0x32 && m.adapter == Adapter::Vga) {
        SetLow(r.ax, 0x12);
      }
      break;
    case 0x1C:
      if (m.adapter == Adapter::Vga && al == 0x00) {
        SetLow(r.ax, 0x1C);
        r.bx = 0x000C;  // state buffer size in 64-byte blocks
      }
      break;
    default: break;
  }
}

uint16_t PopKey(Machine& m) {
  uint16_t key = m.keys[m.keyHead];
  m.keyHead = static_cast<uint8_t>((m.keyHead + 1) % kKeyBufferSize);
  --m.keyCount;
  return key;
}

void KeyboardBios(Machine& m, RegisterBlock& r) {
  switch (HighByte(r.ax)) {
    case 0x00:
    case 0x10:
      while (m.keyCount == 0) HostWaitForKey();
      r.ax = PopKey(m);
      break;
    case 0x01:
    case 0x11:
      if (m.keyCount == 0) HostPollKeys();
      if (m.keyCount == 0) {
        r.flags |= kZeroFlag;
      } else {
        r.flags &= static_cast<uint16_t>(~kZeroFlag);
        r.ax = m.keys[m.keyHead];
      }
      break;
    default: break;
  }
}

// Interrupt 2Fh, function 1680h: give up the time slice. AL = 0 says it was done.
void MultiplexInterrupt(RegisterBlock& r) {
  if (r.ax != 0x1680) return;
  HostIdle();
  r.ax = 0x1600;
}

void PrinterBios(RegisterBlock& r) {
  uint8_t ah = HighByte(r.ax);
  if ((ah == 0x01 || ah == 0x02) && r.dx == 0) SetHigh(r.ax, HostPrinterStatus());
}

}  // namespace
}  // namespace pc

void CallInterrupt(uint8_t number, RegisterBlock& regs) {
  pc::Machine& m = pc::TheMachine();
  switch (number) {
    case kVideoBios: pc::VideoBios(m, regs); break;
    case kKeyboardBios: pc::KeyboardBios(m, regs); break;
    case kPrinterBios: pc::PrinterBios(regs); break;
    case kMultiplexInterrupt: pc::MultiplexInterrupt(regs); break;
    default: break;
  }
}
