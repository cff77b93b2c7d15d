// The main loop: show the position, read one key, carry out its command. Extended keys (and
// the Space bar) go through the extended table, all other keys through the plain table.
#include "viewer/main_loop.h"

#include "navigate/find_text.h"
#include "navigate/help.h"
#include "navigate/links.h"
#include "print/print_document.h"
#include "screen/numbers.h"
#include "viewer/process_values.h"
#include "viewer/render.h"
#include "viewer/start_up.h"

namespace {

constexpr uint8_t kUpKeyCode = 0x48;

void DispatchExtended(ViewerState& state, uint8_t code) {
  switch (code) {
    case 0x81: GotoMenuPick(state, 0); break;
    case 0x58: GotoMenuPick(state, 1); break;
    case 0x59: GotoMenuPick(state, 2); break;
    case 0x5A: GotoMenuPick(state, 3); break;
    case 0x7B: GotoMenuPick(state, 4); break;
    case 0x7C: GotoMenuPick(state, 5); break;
    case 0x7D: GotoMenuPick(state, 6); break;
    case 0x7E: GotoMenuPick(state, 7); break;
    case 0x7F: GotoMenuPick(state, 8); break;
    case 0x80: GotoMenuPick(state, 9); break;
    case 0x3B: ShowHelp(state); break;
    case 0x50:
    case 0x20: LineDown(state); break;
    case 0x48: LineUp(state); break;
    case 0x51: PageDown(state); break;
    case 0x49: PageUp(state); break;
    case 0x47:
    case 0x84: GoToStart(state); break;
    case 0x4F:
    case 0x56: GoToEnd(state); break;
    default: break;
  }
}

void DispatchPlain(ViewerState& state, uint8_t code) {
  switch (code) {
    case 0x1B: ShutDown(state);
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

// Shows lines top to top + 22.
void ShowPageFrom(ViewerState& state, uint16_t top) {
  state.BottomLine = static_cast<uint16_t>(top - 1);
  state.DrawPos = state.LineStart[top];
  RedrawPage(state);
}

}  // namespace

void DispatchKey(ViewerState& state) {
  if (ExtendedKey || state.LastKey == ' ') {
    DispatchExtended(state, state.LastKey);
  } else {
    DispatchPlain(state, state.LastKey);
  }
}

void RunMainLoop(ViewerState& state) {
  for (;;) {
    ShowPosition(state);
    state.LastKey = UpperChar(ReadKeyCode());
    DispatchKey(state);
  }
}

void LineDown(ViewerState& state) {
  uint16_t b = state.BottomLine;
  if (b >= state.LineCount) return;
  ScrollBody(0);
  state.DrawPos = state.LineStart[b + 1];
  DrawRow(state, kLastBodyRow);
}

void LineUp(ViewerState& state) {
  uint16_t b = state.BottomLine;
  if (b <= kBodyRows) return;
  ScrollBody(1);
  state.DrawPos = state.LineStart[b - 23];
  state.BottomLine = static_cast<uint16_t>(b - 2);
  uint8_t key = state.LastKey;
  state.LastKey = kUpKeyCode;  // the line above the page always exists
  DrawRow(state, kFirstBodyRow);
  state.LastKey = key;
}

void PageDown(ViewerState& state) {
  uint16_t b = state.BottomLine, l = state.LineCount;
  if (b >= l) return;
  if (b + 22 <= l) {
    ShowPageFrom(state, b);
  } else {
    ShowPageFrom(state, static_cast<uint16_t>(l - 22));
  }
}

void PageUp(ViewerState& state) {
  uint16_t b = state.BottomLine;
  ShowPageFrom(state, b > 45 ? static_cast<uint16_t>(b - 44) : 1);
}

void GoToStart(ViewerState& state) { ShowPageFrom(state, 1); }

void GoToEnd(ViewerState& state) {
  uint16_t l = state.LineCount;
  if (l > kBodyRows) ShowPageFrom(state, static_cast<uint16_t>(l - 22));
}
