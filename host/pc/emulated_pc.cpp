// The emulated PC's state, its keyboard buffer and its memory and ports.
#include "host/pc/emulated_pc.h"

#include <strings.h>

#include <cstring>

#include "machine/pc_interface.h"

namespace pc {

namespace {
Machine gMachine;

constexpr RowOrigins UnmovedRows() {
  RowOrigins r{};
  for (int row = 0; row < kRows; ++row) r.origin[row] = static_cast<int8_t>(row);
  return r;
}
constexpr RowOrigins kUnmovedRows = UnmovedRows();  // every row its own origin

bool IsPageSegment(uint16_t segment) {
  return segment == (gMachine.adapter == Adapter::Mda ? kMonoSegment : kColorSegment);
}
}  // namespace

Machine& TheMachine() { return gMachine; }

void ResetMachine(Adapter adapter) {
  gMachine = Machine{};
  gMachine.adapter = adapter;
  gMachine.videoMode = adapter == Adapter::Mda ? 7 : 3;
  if (adapter == Adapter::Mda) {
    gMachine.cursorTop = 11;
    gMachine.cursorBottom = 12;
  }
  for (int i = 0; i < kPageBytes; i += 2) {
    gMachine.page[i] = ' ';
    gMachine.page[i + 1] = kStartAttribute;
  }
}

bool PushKey(uint8_t scanCode, uint8_t character) {
  if (KeyBufferFull()) return false;
  int tail = (gMachine.keyHead + gMachine.keyCount) % kKeyBufferSize;
  gMachine.keys[tail] = static_cast<uint16_t>(scanCode << 8 | character);
  ++gMachine.keyCount;
  return true;
}

void ClearKeys() {
  gMachine.keyHead = 0;
  gMachine.keyCount = 0;
}

bool KeyBufferFull() { return gMachine.keyCount >= kKeyBufferSize - 1; }

bool KeyWaiting() { return gMachine.keyCount > 0; }

namespace {

// The place in the buffer of the n-th waiting key.
int Slot(int n) { return (gMachine.keyHead + n) % kKeyBufferSize; }

}  // namespace

bool KeyWaiting(uint8_t character) {
  for (int n = 0; n < gMachine.keyCount; ++n)
    if ((gMachine.keys[Slot(n)] & 0xFF) == character) return true;
  return false;
}

void MarkRowChanged(Machine& m, int row) {
  if (row >= 0 && row < kRows) m.rows.origin[row] = kRowChanged;
}

// Rows that move take the origin of the row they come from; the rows freed, and every row
// of a scroll that is not of whole rows, have changed.
void MarkRowsScrolled(Machine& m, int top, int bottom, int left, int right, int lines) {
  int height = bottom - top + 1;
  int shift = lines > 0 ? lines : -lines;
  bool wholeRows = left == 0 && right == kColumns - 1;
  int kept = wholeRows && lines != 0 && shift < height ? height - shift : 0;
  int keptTo = lines > 0 ? top : top + shift;
  if (kept > 0) memmove(&m.rows.origin[keptTo], &m.rows.origin[keptTo + lines], static_cast<size_t>(kept));
  int freedTop = lines > 0 ? top + kept : top, freedBottom = lines > 0 ? bottom : bottom - kept;
  for (int row = freedTop; row <= freedBottom; ++row) m.rows.origin[row] = kRowChanged;
}

void StartPresentation(Machine& m) {
  m.rows = kUnmovedRows;
  m.hintCount = 0;
  m.hintsOverflowed = false;
}

bool CursorVisible(const Machine& m) {
  return (m.cursorTop & 0x20) == 0 && (m.cursorTop & 0x1F) <= (m.cursorBottom & 0x1F);
}

const char* AdapterName(Adapter adapter) {
  switch (adapter) {
    case Adapter::Mda: return "mda";
    case Adapter::Cga: return "cga";
    case Adapter::Ega: return "ega";
    case Adapter::Vga: return "vga";
  }
  return "vga";
}

bool ParseAdapterName(const char* name, Adapter& adapter) {
  static constexpr Adapter kAll[] = {Adapter::Mda, Adapter::Cga, Adapter::Ega, Adapter::Vga};
  for (Adapter a : kAll) {
    if (strcasecmp(name, AdapterName(a)) == 0) {
      adapter = a;
      return true;
    }
  }
  return false;
}

}  // namespace pc

using pc::gMachine;

void MemoryStoreWord(uint16_t segment, uint16_t offset, uint16_t word) {
  if (!pc::IsPageSegment(segment) || offset > pc::kPageBytes - 2) return;
  gMachine.page[offset] = LowByte(word);
  gMachine.page[offset + 1] = HighByte(word);
  pc::MarkRowChanged(gMachine, offset / (pc::kColumns * 2));
  pc::MarkRowChanged(gMachine, (offset + 1) / (pc::kColumns * 2));
}

// The rows marked are those that the words one by one would have marked: each row that one
// of the stored bytes lies in.
void MemoryStoreCells(uint16_t segment, uint16_t offset, uint8_t attribute, const uint8_t* chars, uint16_t count) {
  if (!pc::IsPageSegment(segment) || offset > pc::kPageBytes - 2) return;
  uint16_t room = static_cast<uint16_t>((pc::kPageBytes - offset) / 2);  // whole words left in the page
  if (count > room) count = room;
  if (count == 0) return;
  uint8_t* cell = &gMachine.page[offset];
  for (uint16_t i = 0; i < count; ++i, cell += 2) {
    cell[0] = chars[i];
    cell[1] = attribute;
  }
  int lastRow = (offset + 2 * count - 1) / (pc::kColumns * 2);
  for (int row = offset / (pc::kColumns * 2); row <= lastRow; ++row) pc::MarkRowChanged(gMachine, row);
}

uint16_t MemoryLoadWord(uint16_t segment, uint16_t offset) {
  if (!pc::IsPageSegment(segment) || offset > pc::kPageBytes - 2) return 0xFFFF;
  return MakeWord(gMachine.page[offset + 1], gMachine.page[offset]);
}

namespace {
constexpr uint16_t kCgaModeControlPort = 0x3D8;
constexpr uint16_t kCgaStatusPort = 0x3DA;
}  // namespace

uint8_t PortRead(uint16_t port) {
  if (port != kCgaStatusPort || gMachine.adapter == pc::Adapter::Mda) return 0xFF;
  // Display enable (bit 0) toggles on every read and a vertical retrace (bit 3) comes now
  // and then, so that a wait for either always ends.
  uint32_t n = gMachine.statusReads++;
  if (n % 64 == 63) return 0x09;
  return (n & 1) ? 0x01 : 0x00;
}

void PortWrite(uint16_t port, uint8_t value) {
  if (port != kCgaModeControlPort || gMachine.adapter == pc::Adapter::Mda) return;
  gMachine.modeControl = value;
  if (gMachine.adapter == pc::Adapter::Cga) gMachine.blinkEnabled = (value & 0x20) != 0;
}

void MaskInterrupts() {}
void UnmaskInterrupts() {}
