// On a slow line the reader composes a frame only once the line has carried the one before:
// keys that come meanwhile skip frames, so the screen never falls behind a held key. A frame
// larger than the line carries in a short while goes out a few rows at a time, so that a
// key never waits behind a whole page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

TEST(SlowLineTest, HeldKeysSkipFramesAndTheLastPageComes) {
  Spawn spawn = SpawnOf(ReaderWith("slowline", Document{NumberedDocument(300)}));
  spawn.lineBitsPerSecond = 9600;
  PtyTerminal t(spawn);
  ASSERT_TRUE(t.WaitForRow(24, "Line 23", 20000));
  t.Settle(200, 20000);
  // One Down alone: the bytes of one frame.
  size_t mark = t.BytesWritten();
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(24, "Line 24", 20000));
  t.Settle(200, 20000);
  size_t oneFrame = t.BytesWritten() - mark;
  // Forty more, 5 ms apart, while the line carries a frame in about 40 ms.
  constexpr int kKeys = 40;
  mark = t.BytesWritten();
  for (int i = 0; i < kKeys; ++i) {
    t.Send(keys::kDown);
    t.ReadFor(5);
  }
  ASSERT_TRUE(t.WaitForRow(2, "Line " + std::to_string(2 + kKeys), 30000)) << t.ScreenText();
  EXPECT_TRUE(t.WaitForRow(24, "Line " + std::to_string(24 + kKeys), 30000)) << t.ScreenText();
  t.Settle(300, 20000);
  size_t held = t.BytesWritten() - mark;
  EXPECT_LT(held, kKeys * oneFrame / 2) << "one frame: " << oneFrame << " bytes";
}

// Lines that fill the screen's width: a Down's frame is a full row, a page nearly two
// seconds of a 9600 bit/s line.
std::string DenseDocument(int lines) {
  std::string text = "#Dense\r";
  for (int i = 1; i <= lines; ++i) {
    std::string line = "Line " + std::to_string(i) + " ";
    while (line.size() < 79) line += static_cast<char>('a' + (i + line.size()) % 26);
    text += line + "\r";
  }
  return text;
}

// Down held as a keyboard repeats it (a key every 33 ms), three times faster than the line
// can carry full rows: what waits in the line's queue stays a piece, not a page, and the
// page of the last key comes within the time of a page after it.
TEST(SlowLineTest, AHeldKeyOnFullRowsNeverQueuesAPage) {
  Spawn spawn = SpawnOf(ReaderWith("slowdense", Document{DenseDocument(200)}));
  spawn.lineBitsPerSecond = 9600;
  PtyTerminal t(spawn);
  ASSERT_TRUE(t.WaitForRow(24, "Line 23 ", 20000));
  t.Settle(300, 20000);
  constexpr int kKeys = 90, kRepeatMs = 33;
  size_t mostQueued = 0;
  for (int i = 0; i < kKeys; ++i) {
    t.Send(keys::kDown);
    t.ReadFor(kRepeatMs);
    mostQueued = std::max(mostQueued, t.BytesQueued());
  }
  uint64_t letGo = NowMs();
  size_t mark = t.BytesWritten();
  ASSERT_TRUE(t.WaitForRow(2, "Line " + std::to_string(1 + kKeys) + " ", 30000)) << t.ScreenText();
  EXPECT_TRUE(t.WaitForRow(24, "Line " + std::to_string(23 + kKeys) + " ", 30000)) << t.ScreenText();
  uint64_t took = NowMs() - letGo;
  size_t after = t.BytesWritten() - mark;
  // A page of full rows is about 2,000 bytes; a piece is what the line carries in a fifth of
  // a second (192 bytes) and a row beyond.
  EXPECT_LT(mostQueued, 400u);
  EXPECT_LT(after, 2600u);
  // The pieces follow one another with the line kept busy: little more than the time the
  // line takes to carry them.
  EXPECT_LT(took, after * 1000 / 960 * 13 / 10 + 300) << after << " bytes after the last key";
}

}  // namespace
}  // namespace e2e
