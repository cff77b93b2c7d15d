// The main loop: show the position, read one key, carry out its command. Extended keys (and
// the Space bar) go through the extended table, all other keys through the plain table; both
// tables are written in dispatch codes, after the folding below.
#include "viewer/main_loop.h"

#include "machine/key_codes.h"
#include "navigate/find_text.h"
#include "navigate/help.h"
#include "navigate/links.h"
#include "navigate/paging.h"
#include "page/render.h"
#include "print/print_document.h"
#include "screen/numbers.h"
#include "viewer/start_up.h"

namespace {

// The loop upper-cases every key code, the scan codes of extended keys too, so that scan
// codes 61h to 7Ah arrive as 41h to 5Ah: such a key acts as the key whose code it becomes.
// Readers have always behaved so (Alt-F9 pages down), so the folding stays, in this table.
struct FoldedScan {
  uint8_t scan;    // the extended key's own scan code
  uint8_t actsAs;  // the code it is dispatched by
};

constexpr FoldedScan kFoldedScans[] = {
    {0x61, 0x41},  // Ctrl-F4
    {0x62, 0x42},  // Ctrl-F5
    {0x63, 0x43},  // Ctrl-F6
    {0x64, 0x44},  // Ctrl-F7
    {0x65, 0x45},  // Ctrl-F8
    {0x66, 0x46},  // Ctrl-F9
    {0x67, 0x47},  // Ctrl-F10: as Home
    {0x68, 0x48},  // Alt-F1: as Up
    {0x69, 0x49},  // Alt-F2: as PgUp
    {0x6A, 0x4A},  // Alt-F3
    {0x6B, 0x4B},  // Alt-F4
    {0x6C, 0x4C},  // Alt-F5
    {0x6D, 0x4D},  // Alt-F6
    {0x6E, 0x4E},  // Alt-F7
    {0x6F, 0x4F},  // Alt-F8: as End
    {0x70, 0x50},  // Alt-F9: as Down
    {0x71, 0x51},  // Alt-F10: as PgDn
    {0x72, 0x52},  // Ctrl-PrtSc
    {0x73, 0x53},  // Ctrl-Left
    {0x74, 0x54},  // Ctrl-Right
    {0x75, 0x55},  // Ctrl-End
    {0x76, 0x56},  // Ctrl-PgDn: as Shift-F3, which goes to the end
    {0x77, 0x57},  // Ctrl-Home
    {0x78, 0x58},  // Alt-1: menu pick 1
    {0x79, 0x59},  // Alt-2: menu pick 2
    {0x7A, 0x5A},  // Alt-3: menu pick 3
};

constexpr bool FoldsAsUpperCase() {
  int scan = 0x61;
  for (FoldedScan row : kFoldedScans)
    if (row.scan != scan++ || row.actsAs != row.scan - 0x20) return false;
  return scan == 0x7B;
}
static_assert(FoldsAsUpperCase(), "one row per scan code 61h to 7Ah, each folded as UpperChar folds it");

// The dispatch code of an extended key: its scan code, folded by the table above, whose rows
// follow the scan codes without a gap (so a scan code gives its row's index).
constexpr uint8_t FoldScan(uint8_t scan) {
  constexpr uint8_t kFirst = kFoldedScans[0].scan;
  constexpr int kRows = sizeof(kFoldedScans) / sizeof(kFoldedScans[0]);
  return scan >= kFirst && scan - kFirst < kRows ? kFoldedScans[scan - kFirst].actsAs : scan;
}

void DispatchExtended(ViewerState& state, uint8_t code) {
  switch (code) {
    case FoldScan(keys::kAlt0): GotoMenuPick(state, 0); break;
    case FoldScan(keys::AltDigit(1)): GotoMenuPick(state, 1); break;
    case FoldScan(keys::AltDigit(2)): GotoMenuPick(state, 2); break;
    case FoldScan(keys::AltDigit(3)): GotoMenuPick(state, 3); break;
    case FoldScan(keys::AltDigit(4)): GotoMenuPick(state, 4); break;
    case FoldScan(keys::AltDigit(5)): GotoMenuPick(state, 5); break;
    case FoldScan(keys::AltDigit(6)): GotoMenuPick(state, 6); break;
    case FoldScan(keys::AltDigit(7)): GotoMenuPick(state, 7); break;
    case FoldScan(keys::AltDigit(8)): GotoMenuPick(state, 8); break;
    case FoldScan(keys::AltDigit(9)): GotoMenuPick(state, 9); break;
    case keys::kF1: ShowHelp(state); break;
    case keys::kDown:
    case keys::kSpace: LineDown(state); break;
    case keys::kUp: LineUp(state); break;
    case keys::kPgDn: PageDown(state); break;
    case keys::kPgUp: PageUp(state); break;
    case keys::kHome:
    case keys::kCtrlPgUp: GoToStart(state); break;
    case keys::kEnd:
    case FoldScan(keys::kCtrlPgDn): GoToEnd(state); break;
    default: break;
  }
}

void DispatchPlain(ViewerState& state, uint8_t code) {
  switch (code) {
    case keys::kEsc: ShutDown(state);
    case 'F': FindText(state, FindMode::Find); break;
    case 'R': FindText(state, FindMode::Repeat); break;
    case 'P':
      if (Block().PrintAllowed || Block().FileAllowed) {
        PrintDocument(state);
        DrawCommandLine(state);
      }
      break;
    default:
      if (code >= '1' && code <= '9') PickOnPage(state, code);
      break;
  }
}

}  // namespace

uint8_t DispatchCode(KeyCode key) { return key.ExtendedKey ? FoldScan(key.Code) : UpperChar(key.Code); }

void HandleKey(ViewerState& state, KeyCode key) {
  uint8_t code = DispatchCode(key);
  if (key.ExtendedKey || code == keys::kSpace) {
    DispatchExtended(state, code);
  } else {
    DispatchPlain(state, code);
  }
}

void RunMainLoop(ViewerState& state) {
  for (;;) {
    ShowPosition(state);
    HandleKey(state, ReadKeyCode());
  }
}
