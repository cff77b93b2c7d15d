// The emulated PC: one 80x25 text page of screen memory, the video BIOS functions, the
// keyboard buffer of (scan code, character) pairs, the printer BIOS and the ports 3D8h/3DAh,
// answering as the chosen adapter would. The terminal host and the test host are built on it
// and define the few hooks it needs of them (at the end).
// Invariant: nothing is ever stored outside `page`, whatever a caller passes.
#pragma once
#include <cstdint>

namespace pc {

enum class Adapter : uint8_t { Mda, Cga, Ega, Vga };

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kPageBytes = kColumns * kRows * 2;  // character then attribute
inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColorSegment = 0xB800;
inline constexpr int kKeyBufferSize = 16;  // as the BIOS: 15 keys wait, one slot stays free
inline constexpr int kMaxScrollHints = 32;
inline constexpr uint8_t kStartAttribute = 0x07;

// A window scroll done by the video BIOS since the last presentation; a presenter can
// replay it as a terminal scroll. Rows and columns are 0-based and inclusive.
struct ScrollHint {
  uint8_t top, left, bottom, right;
  int8_t lines;  // > 0 up, < 0 down
  uint8_t fill;  // attribute of the freed rows
};

// What became of each row since the last presentation: origin[r] is the row whose content
// row r shows unchanged (moved there by scrolls, or not moved), or kRowChanged when a store,
// a fill or a scroll that no presenter can follow touched it. A presenter converts and
// compares only the rows that changed or moved.
inline constexpr int8_t kRowChanged = -1;
struct RowOrigins {
  int8_t origin[kRows];
};
constexpr RowOrigins AllRowsChanged() {
  RowOrigins r{};
  for (int8_t& o : r.origin) o = kRowChanged;
  return r;
}

struct Machine {
  Adapter adapter = Adapter::Vga;
  uint8_t videoMode = 3;
  uint8_t page[kPageBytes] = {};
  uint8_t cursorColumn = 0, cursorRow = 0;  // 0-based
  uint8_t cursorTop = 6, cursorBottom = 7;  // scan lines of the cursor shape
  bool blinkEnabled = true;                 // attribute bit 7 blinks (true) or is a bright background
  uint8_t modeControl = 0x29;               // last byte written to port 3D8h
  uint16_t keys[kKeyBufferSize] = {};       // scan code << 8 | character
  uint8_t keyHead = 0, keyCount = 0;
  ScrollHint hints[kMaxScrollHints] = {};
  uint8_t hintCount = 0;
  bool hintsOverflowed = false;  // more scrolls than hints: present by difference only
  RowOrigins rows = AllRowsChanged();
  uint32_t statusReads = 0;  // reads of port 3DAh, which drive its retrace bits
  uint32_t bells = 0;
};

Machine& TheMachine();

// Power on with the adapter: its start mode (7 for MDA, 3 otherwise), a blank screen in
// attribute 07h, the cursor at the top left, an empty keyboard buffer.
void ResetMachine(Adapter adapter);

// Puts a key into the keyboard buffer; false when the buffer is full.
bool PushKey(uint8_t scanCode, uint8_t character);
void ClearKeys();
bool KeyBufferFull();
// Moves keys from the front of a host's queue (a deque of keys with scan and character, as
// pc::TypedKey) into the keyboard buffer while the buffer has room.
template <typename KeyQueue>
void FeedQueuedKeys(KeyQueue& queued) {
  while (!queued.empty() && !KeyBufferFull()) {
    PushKey(queued.front().scan, queued.front().character);
    queued.pop_front();
  }
}
// True while a key waits in the keyboard buffer.
bool KeyWaiting();
// True while a key of the character waits (0: an extended key).
bool KeyWaiting(uint8_t character);

// The row marks: a store into a row, a scroll of rows top..bottom (inclusive) by `lines`
// (> 0 up) over the columns left..right, and the start of a new presentation (every row
// its own origin, no scroll hints).
void MarkRowChanged(Machine& machine, int row);
void MarkRowsScrolled(Machine& machine, int top, int bottom, int left, int right, int lines);
void StartPresentation(Machine& machine);

// The cursor is hidden when its start line has bit 5 set or lies below its end line.
bool CursorVisible(const Machine& machine);

// The cell at 0-based column and row.
inline uint8_t CellChar(const Machine& m, int column, int row) { return m.page[(row * kColumns + column) * 2]; }
inline uint8_t CellAttr(const Machine& m, int column, int row) { return m.page[(row * kColumns + column) * 2 + 1]; }

const char* AdapterName(Adapter adapter);
// Parses "mda", "cga", "ega", "vga" (any case); false for anything else.
bool ParseAdapterName(const char* name, Adapter& adapter);

// What the emulated PC asks of the host it runs on. Each host built on it defines these.
// Returns once at least one key is in the keyboard buffer (the host may present the screen
// and sleep meanwhile).
void HostWaitForKey();
// Moves keys that have already been typed into the buffer, without waiting.
void HostPollKeys();
// The program has nothing to do until a key comes (interrupt 2Fh, function 1680h, as a DOS
// program tells a multitasker). Returns when a key may have come; may return early.
void HostIdle();
void HostRingBell();
// Status byte of the first printer port, as interrupt 17h function 2 returns it in AH.
uint8_t HostPrinterStatus();

}  // namespace pc
