// The emulated PC keeps every store inside its one screen page and answers the BIOS as the
// chosen adapter would.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/script/script_host.h"
#include "machine/pc_interface.h"
#include "tests/support/case_name.h"

namespace {

TEST(EmulatedPcTest, StoresOutsideThePageOrSegmentLandNowhere) {
  script::Reset(pc::Adapter::Vga);
  // Taken by value, so it stays as the page was while the stores below go to the live machine.
  pc::Machine before = pc::TheMachine();
  MemoryStoreWord(0xB800, 3999, 0x4141);  // would straddle the last cell
  MemoryStoreWord(0xB800, 4000, 0x4141);
  // The word's second byte would sit at offset 0x10000, which wraps to 0 in 16 bits, so a careless
  // store could reach the first cell.
  MemoryStoreWord(0xB800, 0xFFFF, 0x4141);
  MemoryStoreWord(0xB000, 0, 0x4141);  // no monochrome memory on a VGA
  EXPECT_EQ(0, memcmp(before.page, pc::TheMachine().page, pc::kPageBytes));
  // The last cell starts at (24 * 80 + 79) * 2 = 3998. The low byte 0x41 is the character and the
  // high byte 0x1F its attribute.
  MemoryStoreWord(0xB800, 3998, 0x1F41);
  EXPECT_EQ(script::CharAt(80, 25), 'A');
  EXPECT_EQ(script::AttrAt(80, 25), 0x1F);
  script::Reset(pc::Adapter::Mda);
  MemoryStoreWord(0xB800, 0, 0x4141);
  EXPECT_EQ(script::CharAt(1, 1), ' ');
  MemoryStoreWord(0xB000, 0, 0x4141);
  EXPECT_EQ(script::CharAt(1, 1), 'A');
}

TEST(EmulatedPcTest, ScrollOfARectanglePastTheScreenIsCutToIt) {
  script::Reset(pc::Adapter::Vga);
  MemoryStoreWord(0xB800, 160 * 24, 0x0758);  // 'X' at column 1 of row 25
  RegisterBlock r;
  // AH 06h scrolls up, and AL gives one line. BH holds the attribute for the row that comes free,
  // CH/CL the top left corner and DH/DL the bottom right.
  r.ax = 0x0601;
  r.bx = 0x1F00;
  r.cx = 0x0000;
  r.dx = 0xFFFF;  // bottom right far outside
  CallInterrupt(kVideoBios, r);
  // The X moves from row 25 to row 24, and the freed row 25 takes the attribute 0x1F.
  EXPECT_EQ(script::CharAt(1, 24), 'X');
  EXPECT_EQ(script::AttrAt(1, 25), 0x1F);
  r.ax = 0x0701;
  r.cx = 0x1800;  // top row 24 (0-based) below bottom row 5: ignored
  r.dx = 0x054F;
  CallInterrupt(kVideoBios, r);
  EXPECT_EQ(script::CharAt(1, 24), 'X');
}

// A page whose every cell differs from its neighbours, every row its own origin.
void FillDistinct() {
  pc::Machine& m = pc::TheMachine();
  // Neighbouring bytes differ by 7, and a byte differs from the one a row below by 160 * 7 + 1 =
  // 1121, which is 97 modulo 256. A cell copied from the wrong row or column therefore shows up.
  for (int i = 0; i < pc::kPageBytes; ++i) m.page[i] = static_cast<uint8_t>(i * 7 + i / 160);
  // The fill writes to the page directly, so the row marks are started afresh after it.
  pc::StartPresentation(m);
}

struct CellRunCase {
  const char* name;
  // The offset counts bytes and may be odd; the count is in cells of two bytes.
  uint16_t segment, offset, count;
};

class CellRunTest : public ::testing::TestWithParam<CellRunCase> {};

// A run of cells leaves the page and the row marks as its words stored one by one do.
TEST_P(CellRunTest, StoresAsItsWordsOneByOne) {
  const CellRunCase& c = GetParam();
  // The spare 10 cover the longest run in the table, which asks for 10 cells more than the page
  // has. A longer case needs a larger array.
  uint8_t chars[pc::kColumns * pc::kRows + 10];
  for (size_t i = 0; i < sizeof chars; ++i) chars[i] = static_cast<uint8_t>('!' + i % 90);
  script::Reset(pc::Adapter::Vga);
  FillDistinct();
  // The offset is counted in 32 bits so that the loop ends beyond 0xFFFF instead of wrapping to
  // the start of the segment.
  for (uint32_t i = 0, at = c.offset; i < c.count && at <= 0xFFFF; ++i, at += 2)
    MemoryStoreWord(c.segment, static_cast<uint16_t>(at), MakeWord(0x1E, chars[i]));
  pc::Machine byWords = pc::TheMachine();
  // Puts back the same page and row marks, so that both ways of storing start from one state.
  FillDistinct();
  MemoryStoreCells(c.segment, c.offset, 0x1E, chars, c.count);
  EXPECT_EQ(0, memcmp(byWords.page, pc::TheMachine().page, pc::kPageBytes));
  EXPECT_EQ(0, memcmp(byWords.rows.origin, pc::TheMachine().rows.origin, pc::kRows));
}

// The odd offsets split cells: at 159 the first word covers the last attribute of one row and the
// first character of the next. At 3997 the first word still fits, the second would straddle the
// page end at 4000 and the third lies beyond it.
INSTANTIATE_TEST_SUITE_P(
    Runs, CellRunTest,
    ::testing::Values(CellRunCase{"within a row", 0xB800, 170, 12}, CellRunCase{"a whole row", 0xB800, 160 * 23, 80},
                      CellRunCase{"into the rows below", 0xB800, 150, 200},
                      CellRunCase{"up to the last cell", 0xB800, 3990, 5},
                      CellRunCase{"past the last cell", 0xB800, 3990, 9},
                      CellRunCase{"the whole page and more", 0xB800, 0, pc::kColumns* pc::kRows + 10},
                      CellRunCase{"odd offset across a row end", 0xB800, 159, 2},
                      CellRunCase{"odd offset at the page end", 0xB800, 3997, 3},
                      CellRunCase{"from past the page", 0xB800, 4000, 3}, CellRunCase{"no cells", 0xB800, 0, 0},
                      CellRunCase{"other segment", 0xB000, 0, 10}),
    tabletest::RowName());

struct ScrollCase {
  const char* name;
  bool up;
  int lines, top, left, bottom, right;  // 0-based, as the BIOS takes them
};

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

// A scroll leaves every cell as a copy cell by cell would, and marks a row as moved exactly
// when it shows a whole row of the screen from before.
TEST_P(ScrollTest, MovesAndMarksAsCellByCellCopies) {
  const ScrollCase& c = GetParam();
  script::Reset(pc::Adapter::Vga);
  FillDistinct();
  pc::Machine before = pc::TheMachine();
  RegisterBlock r;
  r.ax = MakeWord(c.up ? 0x06 : 0x07, static_cast<uint8_t>(c.lines));
  r.bx = MakeWord(0x4E, 0);
  r.cx = MakeWord(static_cast<uint8_t>(c.top), static_cast<uint8_t>(c.left));
  r.dx = MakeWord(static_cast<uint8_t>(c.bottom), static_cast<uint8_t>(c.right));
  CallInterrupt(kVideoBios, r);
  const pc::Machine& m = pc::TheMachine();
  int height = c.bottom - c.top + 1;
  // Zero lines, or more than the rectangle is high, clears all of it. For rows 2 to 20 the height
  // is 19, so both 0 and 30 become 19 and no row finds its source inside.
  int lines = c.lines == 0 || c.lines > height ? height : c.lines;
  bool wholeRows = c.left == 0 && c.right == pc::kColumns - 1;
  for (int row = 0; row < pc::kRows; ++row) {
    bool inside = row >= c.top && row <= c.bottom;
    // Scrolling up, a row takes its content from below; scrolling down, from above. With rows 1 to
    // 23 going up by one, row 1 takes row 2, while row 23 would need row 24, outside the
    // rectangle, and is filled instead.
    int from = c.up ? row + lines : row - lines;
    bool moved = inside && from >= c.top && from <= c.bottom;
    for (int column = 0; column < pc::kColumns; ++column) {
      int at = (row * pc::kColumns + column) * 2;
      bool inRect = inside && column >= c.left && column <= c.right;
      // Cells outside the rectangle must keep their old content, so that is the starting
      // expectation.
      uint8_t ch = before.page[at], attr = before.page[at + 1];
      if (inRect && moved) {
        ch = before.page[(from * pc::kColumns + column) * 2];
        attr = before.page[(from * pc::kColumns + column) * 2 + 1];
      } else if (inRect) {
        ch = ' ';
        attr = 0x4E;
      }
      ASSERT_EQ(m.page[at], ch) << "row " << row << " column " << column;
      ASSERT_EQ(m.page[at + 1], attr) << "row " << row << " column " << column;
    }
    // Rows outside keep their own number. With rows 5 to 14 going up by 9, row 5 is marked 14 and
    // rows 6 to 14 count as changed. A rectangle narrower than the screen marks its rows as
    // changed even where cells moved, since such a row mixes old and new content.
    int origin = !inside ? row : (moved && wholeRows && lines < height ? from : pc::kRowChanged);
    EXPECT_EQ(m.rows.origin[row], origin) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, ScrollTest,
                         ::testing::Values(ScrollCase{"body up one", true, 1, 1, 0, 23, 79},
                                           ScrollCase{"body down one", false, 1, 1, 0, 23, 79},
                                           ScrollCase{"screen up three", true, 3, 0, 0, 24, 79},
                                           ScrollCase{"screen down three", false, 3, 0, 0, 24, 79},
                                           ScrollCase{"rows up all but one", true, 9, 5, 0, 14, 79},
                                           ScrollCase{"clear by zero lines", true, 0, 2, 0, 20, 79},
                                           ScrollCase{"clear by more lines", false, 30, 2, 0, 20, 79},
                                           ScrollCase{"one row", true, 1, 7, 0, 7, 79},
                                           ScrollCase{"half width up", true, 2, 3, 10, 15, 49},
                                           ScrollCase{"half width down", false, 2, 3, 10, 15, 49},
                                           ScrollCase{"from the left edge", true, 1, 0, 0, 24, 78},
                                           ScrollCase{"to the right edge", false, 1, 0, 1, 24, 79}),
                         tabletest::RowName());

TEST(EmulatedPcTest, KeyBufferHoldsFifteenKeysInOrder) {
  script::Reset(pc::Adapter::Vga);
  // The character differs with each push, so the reads below can tell the order. The loop relies
  // on PushKey returning false once the buffer is full.
  int pushed = 0;
  while (pc::PushKey(0x1E, static_cast<uint8_t>('a' + pushed))) ++pushed;
  EXPECT_EQ(pushed, 15);
  RegisterBlock r;
  // AH 01h only looks at the next key: a clear zero flag reports one waiting, and the key stays in
  // the buffer, so the read that follows returns it again.
  r.ax = 0x0100;
  CallInterrupt(kKeyboardBios, r);
  EXPECT_EQ(r.flags & kZeroFlag, 0);
  EXPECT_EQ(r.ax, 0x1E61);
  r.ax = 0x0000;
  CallInterrupt(kKeyboardBios, r);
  EXPECT_EQ(r.ax, 0x1E61);
  r.ax = 0x0000;
  CallInterrupt(kKeyboardBios, r);
  EXPECT_EQ(r.ax, 0x1E62);
}

// A key of one character is found and taken from anywhere in the buffer, also after the ring
// has wrapped; the keys around it keep their order.
TEST(EmulatedPcTest, FindsAWaitingKeyOfACharacterAcrossTheRingsWrap) {
  script::Reset(pc::Adapter::Vga);
  for (int i = 0; i < 12; ++i) pc::PushKey(0x1E, 'a');
  RegisterBlock r;
  for (int i = 0; i < 12; ++i) {  // the head moves on, so the keys below wrap round the ring
    r.ax = 0x0000;
    CallInterrupt(kKeyboardBios, r);
  }
  EXPECT_FALSE(pc::KeyWaiting());
  const uint16_t keys[] = {0x1E61, 0x011B, 0x3062, 0x5000, 0x011B, 0x2E63};  // a Esc b Down Esc c
  // If the ring has 16 slots, as the limit of 15 keys suggests, twelve keys in and out leave the
  // head at slot 12, and these six fill slots 12 to 15, then 0 and 1.
  for (uint16_t k : keys) pc::PushKey(static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k & 0xFF));
  EXPECT_TRUE(pc::KeyWaiting());
  // Esc is second in line here, so looking at the head alone would miss it.
  EXPECT_TRUE(pc::KeyWaiting(0x1B));
  EXPECT_TRUE(pc::KeyWaiting(0)) << "the extended key";
  EXPECT_FALSE(pc::KeyWaiting('z'));
  std::vector<uint16_t> left;
  // Draining the buffer shows that the questions above neither removed nor reordered a key.
  while (pc::KeyWaiting()) {
    r.ax = 0x0000;
    CallInterrupt(kKeyboardBios, r);
    left.push_back(r.ax);
  }
  EXPECT_EQ(left, (std::vector<uint16_t>{0x1E61, 0x011B, 0x3062, 0x5000, 0x011B, 0x2E63}));
  EXPECT_FALSE(pc::KeyWaiting(0x1B));
}

TEST(EmulatedPcTest, StatusPortLetsBothRetraceWaitsEnd) {
  script::Reset(pc::Adapter::Cga);
  bool sawDisplayEnable = false, sawVertical = false, sawActive = false;
  // The bounded count makes a status bit that stays stuck fail the test rather than hang it.
  for (int i = 0; i < 200; ++i) {
    uint8_t s = PortRead(0x3DA);
    sawDisplayEnable |= (s & 1) != 0;
    sawVertical |= (s & 8) != 0;
    sawActive |= (s & 1) == 0;
  }
  // A program waiting for retrace to begin or to end loops until the bit changes, so bit 0 has to
  // be seen both set and clear, and bit 3 set.
  EXPECT_TRUE(sawDisplayEnable && sawVertical && sawActive);
}

TEST(EmulatedPcTest, PrinterStatusComesFromTheHost) {
  script::Reset(pc::Adapter::Vga);
  script::SetPrinterStatus(0x18);
  RegisterBlock r;
  // AH 02h asks for the status of the printer numbered in DX, and the answer comes back in AH.
  r.ax = 0x0200;
  r.dx = 0;
  CallInterrupt(kPrinterBios, r);
  EXPECT_EQ(HighByte(r.ax), 0x18);
}

}  // namespace
