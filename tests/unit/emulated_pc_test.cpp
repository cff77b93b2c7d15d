// The emulated PC keeps every store inside its one screen page and answers the BIOS as the
// chosen adapter would.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/script/script_host.h"
#include "screen/pc_interface.h"

namespace {

TEST(EmulatedPcTest, StoresOutsideThePageOrSegmentLandNowhere) {
  script::Reset(pc::Adapter::Vga);
  pc::Machine before = pc::TheMachine();
  MemoryStoreWord(0xB800, 3999, 0x4141);  // would straddle the last cell
  MemoryStoreWord(0xB800, 4000, 0x4141);
  MemoryStoreWord(0xB800, 0xFFFF, 0x4141);
  MemoryStoreWord(0xB000, 0, 0x4141);  // no monochrome memory on a VGA
  EXPECT_EQ(0, memcmp(before.page, pc::TheMachine().page, pc::kPageBytes));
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
  r.ax = 0x0601;
  r.bx = 0x1F00;
  r.cx = 0x0000;
  r.dx = 0xFFFF;  // bottom right far outside
  CallInterrupt(kVideoBios, r);
  EXPECT_EQ(script::CharAt(1, 24), 'X');
  EXPECT_EQ(script::AttrAt(1, 25), 0x1F);
  r.ax = 0x0701;
  r.cx = 0x1800;  // top row 24 (0-based) below bottom row 5: ignored
  r.dx = 0x054F;
  CallInterrupt(kVideoBios, r);
  EXPECT_EQ(script::CharAt(1, 24), 'X');
}

TEST(EmulatedPcTest, KeyBufferHoldsFifteenKeysInOrder) {
  script::Reset(pc::Adapter::Vga);
  int pushed = 0;
  while (pc::PushKey(0x1E, static_cast<uint8_t>('a' + pushed))) ++pushed;
  EXPECT_EQ(pushed, 15);
  RegisterBlock r;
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
  for (uint16_t k : keys) pc::PushKey(static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k & 0xFF));
  EXPECT_TRUE(pc::KeyWaiting());
  EXPECT_TRUE(pc::KeyWaiting(0x1B));
  EXPECT_TRUE(pc::KeyWaiting(0)) << "the extended key";
  EXPECT_FALSE(pc::KeyWaiting('z'));
  std::vector<uint16_t> left;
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
  for (int i = 0; i < 200; ++i) {
    uint8_t s = PortRead(0x3DA);
    sawDisplayEnable |= (s & 1) != 0;
    sawVertical |= (s & 8) != 0;
    sawActive |= (s & 1) == 0;
  }
  EXPECT_TRUE(sawDisplayEnable && sawVertical && sawActive);
}

TEST(EmulatedPcTest, PrinterStatusComesFromTheHost) {
  script::Reset(pc::Adapter::Vga);
  script::SetPrinterStatus(0x18);
  RegisterBlock r;
  r.ax = 0x0200;
  r.dx = 0;
  CallInterrupt(kPrinterBios, r);
  EXPECT_EQ(HighByte(r.ax), 0x18);
}

}  // namespace
