// The page checker of the randomised sessions reports each fault it is there to see: a page
// that differs from a fresh redraw, a page outside the document, a paging key that left the
// wrong page, a changed index or block, a wrong command line; and it accepts a search hit's
// colour only where a hit was painted.
#include "tests/fuzz/session/page_checker.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "tests/support/document_fixture.h"

namespace {

using fuzz::DispatchedKey;

// Writes straight into the page memory, past the viewer, so the screen stops agreeing with the
// viewer's state. Column and row count from 1 and a cell takes two bytes: on an 80-column page,
// column 3 of row 7 starts at byte ((7 - 1) * 80 + 3 - 1) * 2 = 964.
void Poke(int column, int row, uint8_t character, uint8_t attribute) {
  uint8_t* cell = pc::TheMachine().page + ((row - 1) * pc::kColumns + column - 1) * 2;
  cell[0] = character;
  cell[1] = attribute;
}

// One case of the table. Its make runs after the checker has taken its copies and before AfterKey,
// so it can falsify the page, the viewer's state, the block or the account of the key.
struct Fault {
  const char* name;
  std::function<void(ViewerState&, DispatchedKey&)> make;
  const char* reported;  // a part of the failure text; empty when the checker must accept
};

class PageCheckerTest : public ::testing::TestWithParam<Fault> {};

TEST_P(PageCheckerTest, ReportsTheFault) {
  script::Reset(pc::Adapter::Vga);
  fixture::SetDocument(fixture::NumberedLines(100));
  ASSERT_EQ(script::RunProgram(), -1);  // the first page, waiting for a key
  ViewerState& state = script::State();
  fuzz::PageChecker checker;
  // The checker has to see the sound first page before make runs, because AfterKey compares with
  // the copies taken here.
  ASSERT_EQ(checker.Start(state), "");
  DispatchedKey key;  // a plain key that does nothing
  key.code = 'Q';
  key.bottomBefore = state.BottomLine;
  // Taken before make, so a poke counts as a change by the key unless the case reads the screen
  // again.
  key.before = fuzz::ReadScreen();
  GetParam().make(state, key);
  std::string failure = checker.AfterKey(state, key);
  if (*GetParam().reported == '\0') {
    EXPECT_EQ(failure, "");
  } else {
    EXPECT_NE(failure.find(GetParam().reported), std::string::npos) << failure;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageCheckerTest,
    ::testing::Values(Fault{"NothingWrong", [](ViewerState&, DispatchedKey&) {}, ""},
                      Fault{"BodyCharacter",
                            [](ViewerState&, DispatchedKey& k) {
                              Poke(3, 7, 'X', Colors.NormalColor);
                              k.before = fuzz::ReadScreen();
                            },
                            "column 3 of row 7 shows 'X'; a fresh redraw of the page shows 'n'"},
                      Fault{"BodyAttribute",
                            [](ViewerState&, DispatchedKey& k) {
                              Poke(1, 9, 'L', 0x4F);
                              k.before = fuzz::ReadScreen();
                            },
                            "column 1 of row 9 is in attribute 4Fh"},
                      Fault{"UntouchedPageChanged", [](ViewerState&, DispatchedKey&) { Poke(1, 9, 'L', 0x4F); },
                            "a key that does nothing to the page changed column 1 of row 9"},
                      Fault{"PageOutsideTheDocument", [](ViewerState& s, DispatchedKey&) { s.BottomLine = 123; },
                            "outside the document of 100 lines"},
                      Fault{"DownThatDidNotMove",
                            [](ViewerState&, DispatchedKey& k) {
                              k.code = 0x50;
                              // Without this flag 50h would be the plain letter 'P', which is
                              // expected to leave the page alone. As the extended Down key it must
                              // move the bottom line from 23 to 24, and the state stays at 23.
                              k.extended = true;
                            },
                            "instead of 24"},
                      Fault{"IndexChanged",
                            [](ViewerState& s, DispatchedKey&) { ++const_cast<TextPos*>(s.LineStart)[50]; },
                            "the line index changed"},
                      Fault{"BlockTextChanged", [](ViewerState&, DispatchedKey&) { Block().DocText[40] ^= 1; },
                            "of the block changed"},
                      // Printing writes PrintError; the print options stay as the block was made.
                      Fault{"PrintErrorSet", [](ViewerState&, DispatchedKey&) { Block().PrintError = 1; }, ""},
                      Fault{"PrintOptionChanged", [](ViewerState&, DispatchedKey&) { Block().EpsonCodes = 0; },
                            "byte 3 of the block changed"},
                      Fault{"PositionNumber",
                            [](ViewerState&, DispatchedKey&) { Poke(79, 25, '9', Colors.StatusColor); },
                            "column 79 of row 25 shows '9' instead of '3'"},
                      Fault{"CursorVisible", [](ViewerState&, DispatchedKey&) { CursorOn(); }, "the cursor is visible"},
                      Fault{"HitColourWithoutHit",
                            [](ViewerState&, DispatchedKey& k) {
                              // 1Ah is the hit colour on this screen, but no hit is reported and
                              // Start cleared the record of painted cells, so no cell may show it.
                              Poke(1, 12, 'L', 0x1A);
                              k.before = fuzz::ReadScreen();
                            },
                            "column 1 of row 12 is in attribute 1Ah"},
                      Fault{"HitColourOnTheHitRow",
                            [](ViewerState& s, DispatchedKey& k) {
                              Poke(1, 12, 'L', 0x1A);  // "Line 11" on row 12, its first letter painted for "L"
                              Assign(Search.SearchText, "L");
                              Assign(Search.SearchKey, "L");
                              s.HitLine = 11;
                              s.LastHitPos = s.LineStart[11];
                              k.code = 'R';
                              k.searchHit = true;
                            },
                            ""},
                      Fault{"HitPaintingOtherText",
                            [](ViewerState& s, DispatchedKey& k) {
                              Poke(1, 12, 'L', 0x1A);
                              Assign(Search.SearchText, "Q");
                              Assign(Search.SearchKey, "Q");
                              s.HitLine = 11;
                              s.LastHitPos = s.LineStart[11];
                              k.code = 'R';
                              k.searchHit = true;
                            },
                            "the hit painted \"L\""},
                      Fault{"HitOutsideItsLine",
                            [](ViewerState& s, DispatchedKey& k) {
                              Assign(Search.SearchText, "L");
                              Assign(Search.SearchKey, "L");
                              s.HitLine = 11;
                              s.LastHitPos = s.LineStart[12];
                              k.code = 'R';
                              k.searchHit = true;
                            },
                            "outside its line 11"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
