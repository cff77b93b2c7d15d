// Start-up, the colour schemes, the key reader and shut-down.
#include "viewer/start_up.h"

#include "document/line_index.h"
#include "machine/host_services.h"
#include "navigate/search_state.h"
#include "page/render.h"
#include "print/print_document.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "screen/numbers.h"
#include "screen/text_file.h"
#include "viewer/main_loop.h"

namespace {

// Each field is a text-mode attribute byte: the low four bits pick the foreground, the high bits
// the background. 0x1E, for example, is yellow on blue.
struct ColorScheme {
  uint8_t normal, highlight, status;
};

// The position in the table is the number the user types as the parameter, so reordering rows
// changes what existing command lines select.
constexpr ColorScheme kSchemes[] = {
    {0x07, 0x0E, 0x70},  //  0
    {0x07, 0x0C, 0x80},  //  1
    {0x07, 0x0C, 0x40},  //  2
    {0x07, 0x0E, 0x80},  //  3
    {0x07, 0x0F, 0x1E},  //  4
    {0x0F, 0x0E, 0x4F},  //  5
    {0x02, 0x03, 0x80},  //  6
    {0x0E, 0x0F, 0x1F},  //  7
    {0x03, 0x0F, 0x90},  //  8
    {0x03, 0x0F, 0x30},  //  9
    {0x1F, 0x1E, 0x90},  // 10
    {0x1F, 0x1E, 0x70},  // 11
    {0x1F, 0x1E, 0x30},  // 12
    {0x1E, 0x1F, 0x70},  // 13
    {0x1A, 0x1F, 0x90},  // 14
    {0x9F, 0x9E, 0x70},  // 15
    {0x5E, 0x5F, 0x40},  // 16
    {0x8F, 0x8E, 0x70},  // 17
    {0x6E, 0x6F, 0x40},  // 18
};
static_assert(sizeof(kSchemes) / sizeof(kSchemes[0]) == kSchemeCount);

constexpr int32_t kLastScheme = kSchemeCount - 1;

void ClassifyAdapter() {
  if (!IsColorScreen()) {
    Screen.AdapterKind = kAdapterMono;
  } else {
    Screen.AdapterKind = HasEgaOrVga() ? kAdapterEgaVga : kAdapterCga;
  }
}

// The document's own colours apply only on a colour screen; a monochrome one gets scheme 0.
void ChooseBlockColors() {
  if (!IsColorScreen()) return ApplyColorScheme(0);
  Colors.NormalColor = Block().BlockNormalColor;
  Colors.HighlightColor = Block().BlockHighlightColor;
  Colors.StatusColor = Block().BlockStatusColor;
}

[[noreturn]] void RefuseParameter() {
  WriteLineEnd(ConsoleOut);
  WriteString(ConsoleOut, "Valid colours 0..");
  WriteNumber(ConsoleOut, kLastScheme, 0);
  WriteLineEnd(ConsoleOut);
  // A refused parameter is a failure, not a regular way out.
  Terminate(kExitRefusedParameter);
}

// Only a single parameter counts; none, or two and more, are ignored without a word.
void ApplyColorParameter() {
  if (ArgumentCount() != 1) return;
  String255 parameter;
  ArgumentText(1, parameter);
  int16_t errorPos = 0;
  int32_t scheme = ParseNumber(parameter, errorPos);
  if (errorPos > 0 || scheme < 0 || scheme > kLastScheme) RefuseParameter();
  ApplyColorScheme(static_cast<uint8_t>(scheme));
}

// The larger text, asked of the host only when the block says the text follows the program
// (a host of the block alone has none to give).
LargerText AskLargerText() {
  LargerText larger;
#if !defined(TAVRIN_BLOCK_ONLY)
  CarriedIndex carried;
  if (LoadDocLength(Block().DocLength) == kLargerFormDocLength) {
    if (!HostLargerText(larger.text, larger.length, larger.index, carried)) return LargerText{};
    larger.carried = carried.entries;
    larger.carriedLines = carried.lines;
    larger.carriedCodes = carried.codes;
  }
#endif
  return larger;
}

}  // namespace

void ApplyColorScheme(uint8_t scheme) {
  // A number past the table falls back to scheme 0, so the index stays in bounds for callers that
  // do not check.
  const ColorScheme& s = kSchemes[scheme < kSchemeCount ? scheme : 0];
  Colors.NormalColor = s.normal;
  Colors.HighlightColor = s.highlight;
  Colors.StatusColor = s.status;
}

void PrepareDocument(ViewerState& state) {
  OpenText(state, AskLargerText());
  Search.SearchText.length = 0;
  state.SavedAttr = CurrentColor;
  SetTextMode(3);
  ClassifyAdapter();
  BlinkOff(Screen.AdapterKind);
  ChooseBlockColors();
  ApplyColorParameter();
  CursorOff();
  state.PageLength = 66;
  LineEditor.InsertMode = true;
  LineEditor.EditableChars = Block().EditableChars;
  ReadHeader(state);
  BuildLineIndex(state);
}

void StartViewer(ViewerState& state) {
  StartScreen();
  PrepareDocument(state);
  if (state.FirstTextPos > 1) DrawTitleBar(state);
  DrawCommandLine(state);
  ShowPageFrom(state, 1);
}

void RunViewerOn(ViewerState& state) {
  StartViewer(state);
  RunMainLoop(state);
}

void RunViewer() {
  static ViewerState state;  // static: the record is large and lives for the whole run
  RunViewerOn(state);
}

uint16_t WriteDocumentPlain() {
  StartScreen();
  static ViewerState state;  // static: the record is large
  PrepareDocument(state);
  return WriteBodyPlain(state);
}

void ShutDown(ViewerState& state) {
  BlinkOn(Screen.AdapterKind);
  // Restored before the loop, which passes CurrentColor as the attribute of every blank row.
  CurrentColor = state.SavedAttr;
  String255 blanks = Replicate(' ', kScreenColumns);
  for (uint8_t row = 1; row <= kScreenRows; ++row) WriteAt(1, row, CurrentColor, blanks);
  MoveCursor(1, 1);
  CursorOn();
  Terminate(kExitOk);
}
