// The web host: the system on the emulated PC inside a web page. The page's script answers
// the imports below (keys, timers, presentation, downloads, the print dialog); the exports
// are what the script calls. Waits (a key, a pause, a yield to the browser during a long
// run) are imports that the build's Asyncify pass lets unwind to the browser's event loop
// and rewind when the page resumes them, so the page never freezes.
#include <cstdint>

#include "codepage/cp437.h"
#include "document/document_block.h"
#include "document/larger_text.h"
#include "host/pc/emulated_pc.h"
#include "host/pc/pc_keyboard.h"
#include "machine/host_services.h"
#include "page/viewer_state.h"
#include "viewer/screen_questions.h"
#include "viewer/start_up.h"

#define WEB_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))
#define WEB_EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
// Shows the screen memory: 4000 bytes of character and attribute pairs, the cursor (0-based,
// shown when `visible`, its shape in scan lines) and the blink switch.
WEB_IMPORT(present)
void WebPresent(const uint8_t* page, int column, int row, int visible, int top, int bottom, int blink);
// Waits: until a key has been typed (Asyncify unwinds here), a pause of the given
// milliseconds, and a yield that lets the browser run its events and paint.
WEB_IMPORT(wait_key) void WebWaitKey();
WEB_IMPORT(pause) void WebPause(int milliseconds);
WEB_IMPORT(yield) void WebYield();
// The next typed key as scan << 8 | character, or -1 when none is waiting.
WEB_IMPORT(take_key) int WebTakeKey();
// The page's clock in milliseconds.
WEB_IMPORT(now) double WebNow();
// Outputs kept by the page: an export (a download named `name`) or the printer's run (the
// print dialog); `keep` false drops what was written. -1 for a name that a download would
// not carry as typed (a folder in it, a character the browser changes).
WEB_IMPORT(open_output) int WebOpenOutput(int printer, const uint8_t* name, int length);
WEB_IMPORT(write_output) void WebWriteOutput(int handle, const uint8_t* bytes, int count);
WEB_IMPORT(close_output) void WebCloseOutput(int handle, int keep, int pageLength);
// The parameters from the page's address (?7&8): how many, and the n-th one's bytes and
// length (-1 for none).
WEB_IMPORT(parameter_count) int WebParameterCount();
WEB_IMPORT(parameter) int WebParameter(int n, uint8_t* into, int capacity);
// Whether this page has already downloaded a file of that name.
WEB_IMPORT(downloaded) int WebDownloaded(const uint8_t* name, int length);
// The program has ended: the page shows the last screen and starts again on the next key.
// Does not return (the script throws out of the module).
WEB_IMPORT(exit) void WebExit(int code);
}

namespace {

ViewerState gState;

// The state that Asyncify keeps while the program is unwound: the two words that bound the
// save area, then the area (the call stack at a wait is a few frames deep).
struct AsyncArea {
  uint8_t* start;
  uint8_t* end;
  alignas(8) uint8_t data[16 * 1024];
};
AsyncArea gAsync;

constexpr double kYieldEveryMs = 30;  // the longest stretch a long run keeps the page busy
double gLastYield = 0;

// Moves typed keys into the keyboard buffer while there is room; true when any came.
bool TakeTypedKeys() {
  bool any = false;
  while (!pc::KeyBufferFull()) {
    int key = WebTakeKey();
    if (key < 0) break;
    pc::PushKey(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key & 0xFF));
    any = true;
  }
  return any;
}

void Present() {
  pc::Machine& m = pc::TheMachine();
  WebPresent(m.page, m.cursorColumn, m.cursorRow, pc::CursorVisible(m) ? 1 : 0, m.cursorTop & 0x1F,
             m.cursorBottom & 0x1F, m.blinkEnabled ? 1 : 0);
  pc::StartPresentation(m);
  gLastYield = WebNow();
}

// The screen as it stood when the program last asked for a key, and the columns (0-based,
// inclusive) of a box that it has drawn over that screen while it idles until a key comes (the
// help box), -1 while it does not: the page keeps such a box in view on a screen it pans.
uint8_t gScreenAtKeyWait[pc::kPageBytes];
int gBoxLeft = -1, gBoxRight = -1;
bool gIdling = false;

void KeepScreenAtKeyWait() {
  const uint8_t* page = pc::TheMachine().page;
  for (int i = 0; i < pc::kPageBytes; ++i) gScreenAtKeyWait[i] = page[i];
}

// The box's columns are those changed on the topmost row that changed: its top edge, which a
// shadow cast down beside the box does not widen.
void FindBoxColumns() {
  const uint8_t* page = pc::TheMachine().page;
  gBoxLeft = gBoxRight = -1;
  int i = 0;
  while (i < pc::kPageBytes && page[i] == gScreenAtKeyWait[i]) ++i;
  if (i == pc::kPageBytes) return;
  int rowStart = i / (2 * pc::kColumns) * 2 * pc::kColumns;
  for (int at = rowStart; at < rowStart + 2 * pc::kColumns; ++at) {
    if (page[at] == gScreenAtKeyWait[at]) continue;
    int column = (at - rowStart) / 2;
    if (gBoxLeft < 0) gBoxLeft = column;
    gBoxRight = column;
  }
}

int Packed(const pc::TypedKey& key) {
  if (key.event != pc::KeyEvent::Key) return -1;
  return key.scan << 8 | key.character;
}

}  // namespace

namespace pc {

// Keys typed ahead skip frames: the screen is shown only when the program would wait.
void HostWaitForKey() {
  if (!gIdling) KeepScreenAtKeyWait();
  if (TakeTypedKeys()) return;
  Present();
  WebWaitKey();
  TakeTypedKeys();
}

// A long run (a print run testing for Esc between characters) hands the browser a turn now
// and then, so that the page paints and the keys typed meanwhile arrive.
void HostPollKeys() {
  if (TakeTypedKeys()) return;
  if (WebNow() - gLastYield < kYieldEveryMs) return;
  Present();
  WebYield();
  TakeTypedKeys();
}

// The program idles only until a key comes (the help box): a wait for a key, with what it has
// drawn since it last asked for one told to the page.
void HostIdle() {
  FindBoxColumns();
  gIdling = true;
  HostWaitForKey();
  gIdling = false;
  gBoxLeft = gBoxRight = -1;
}

void HostRingBell() {}

// The browser's print dialog is always there to take a run.
uint8_t HostPrinterStatus() { return 0x90; }

}  // namespace pc

uint16_t HostOpenFile(HostFileTarget target, Text name, int16_t& handle) {
  if (target == HostFileTarget::StandardOutput) {
    handle = -1;  // nothing reads a page's standard output
    return kDosOk;
  }
  if (target == HostFileTarget::Path && name.length == 0) return kDosFileNotFound;  // as no file has that name
  int opened = WebOpenOutput(target == HostFileTarget::Printer ? 1 : 0, name.chars, name.length);
  if (opened < 0) return kDosFileNotFound;  // as a missing folder is on a disk
  handle = static_cast<int16_t>(opened);
  return kDosOk;
}

uint16_t HostWriteFile(int16_t handle, const uint8_t* bytes, uint16_t count) {
  if (handle >= 0 && count > 0) WebWriteOutput(handle, bytes, count);
  return kDosOk;
}

uint16_t HostCloseFile(int16_t handle) {
  if (handle >= 0) WebCloseOutput(handle, 1, PrinterPageLength(gState));
  return kDosOk;
}

uint16_t HostAbandonFile(int16_t handle, const uint8_t* lastBytes, uint16_t count) {
  if (handle < 0) return kDosOk;
  HostWriteFile(handle, lastBytes, count);
  WebCloseOutput(handle, 0, PrinterPageLength(gState));
  return kDosOk;
}

// A download never replaces a file; a name this page has downloaded before is asked about
// as an existing file is.
bool FileExists(Text name) { return WebDownloaded(name.chars, name.length) != 0; }

void PauseMs(uint16_t milliseconds) {
  Present();
  WebPause(milliseconds);
}

uint8_t ArgumentCount() {
  int count = WebParameterCount();
  return static_cast<uint8_t>(count < 0 ? 0 : count > 255 ? 255 : count);
}

void ArgumentText(uint8_t n, String255& text) {
  text.length = 0;
  int length = WebParameter(n, text.chars, String255::capacity);
  if (length < 0) return;
  text.length = static_cast<uint8_t>(length > String255::capacity ? String255::capacity : length);
}

void Terminate(uint8_t exitCode) {
  Present();
  WebExit(exitCode);
  __builtin_unreachable();
}

namespace {

// The table of the larger text and its trailer: zero-initialised, so it takes no room in the
// page, and the page fills only as much as the text needs.
uint8_t gLargerText[kLargerTextSize + kTrailerSize];
uint32_t gLargerSize = 0;
uint32_t gLargerIndex[kLargerIndexEntries];  // its line index

}  // namespace

// The larger text, when the element held one whose trailer checks out: the element is the
// block's bytes followed by these, so the trailer's offset counts the block too. The element
// carries no line index: the page has the whole text in memory, and the index is built here.
bool HostLargerText(const uint8_t*& text, uint32_t& length, uint32_t*& index, CarriedIndex&) {
  if (gLargerSize < kTrailerSize) return false;
  const uint8_t* trailer = gLargerText + gLargerSize - kTrailerSize;
  if (!IsTextTrailer(trailer, uint64_t{kBlockSize} + gLargerSize) || ReadLittle32(trailer + 4) != kBlockSize)
    return false;
  text = gLargerText;
  length = ReadLittle32(trailer);
  index = gLargerIndex;
  return true;
}

extern "C" {

// The program from power-on: a VGA in mode 3, then the viewer.
WEB_EXPORT(run) void WebRun() {
  pc::ResetMachine(pc::Adapter::Vga);
  RunViewerOn(gState);
}

WEB_EXPORT(block) uint8_t* WebBlock() { return reinterpret_cast<uint8_t*>(&Block()); }
WEB_EXPORT(block_size) int WebBlockSize() { return kBlockSize; }

// What the page's block element holds after the block: a larger text and its trailer,
// copied here by the page before the program runs.
WEB_EXPORT(larger_text) uint8_t* WebLargerText() { return gLargerText; }
WEB_EXPORT(larger_capacity) int WebLargerCapacity() { return sizeof gLargerText; }
WEB_EXPORT(set_larger_size) void WebSetLargerSize(int size) {
  gLargerSize = size >= 0 && static_cast<size_t>(size) <= sizeof gLargerText ? static_cast<uint32_t>(size) : 0;
}

WEB_EXPORT(async_area) AsyncArea* WebAsyncArea() {
  gAsync.start = gAsync.data;
  gAsync.end = gAsync.data + sizeof gAsync.data;
  return &gAsync;
}

// The reader's colour for its text, which the page's line after the end takes.
WEB_EXPORT(normal_colour) int WebNormalColour() { return NormalTextColor(); }

// The last search's hit: its first cell on the screen (row * 80 + column, 0-based), -1 when
// there is none or it is not on the screen; and its position in the text, which tells a new
// hit from the same one scrolled.
WEB_EXPORT(hit_position) int WebHitPosition() { return HitPosition(gState); }
WEB_EXPORT(hit_cell) int WebHitCell() { return HitCellOnScreen(gState); }

// While the program idles until a key comes over a box it has drawn since it last asked for a
// key: the box's first and last column (0-based), -1 otherwise.
WEB_EXPORT(box_left) int WebBoxLeft() { return gBoxLeft; }
WEB_EXPORT(box_right) int WebBoxRight() { return gBoxRight; }

// The character that shows a byte's glyph (byte 0 as a blank).
WEB_EXPORT(glyph) int WebGlyph(int byte) {
  char32_t c = Cp437ToUnicode(static_cast<uint8_t>(byte));
  return c == 0 ? ' ' : static_cast<int>(c);
}

// The PC keyboard code of a key by the PC keyboard's tables, as the terminal's key decoder
// gives it, -1 for none: a named key (pc::NamedKey) with modifier bits (pc::Modifier), a typed
// character (a Unicode code point), or Alt with a character.
WEB_EXPORT(named_key) int WebNamedKey(int key, int modifiers) {
  if (key < 0 || key > pc::kNamedKeyCount - 1) return -1;
  return Packed(pc::PcKeyOf(static_cast<pc::NamedKey>(key), static_cast<uint8_t>(modifiers)));
}

WEB_EXPORT(char_key) int WebCharKey(int codePoint) {
  if (codePoint >= 0 && codePoint < 0x80) return Packed(pc::PcKeyOfByte(static_cast<uint8_t>(codePoint)));
  int code = Cp437OfGlyph(static_cast<char32_t>(codePoint));
  return code >= 0x80 ? code : -1;
}

WEB_EXPORT(alt_key) int WebAltKey(int character) {
  if (character < 0x20 || character > 0x7F) return -1;
  return Packed(pc::PcAltKeyOf(static_cast<uint8_t>(character)));
}

// The digit of the menu entry drawn at a cell (1-based column and row), or 0: what a click
// on the screen types.
WEB_EXPORT(menu_digit_at) int WebMenuDigitAt(int column, int row) { return MenuDigitOnScreen(gState, column, row); }

}  // extern "C"
