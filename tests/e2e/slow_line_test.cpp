// On a slow line the reader composes a frame only once the line has carried the one before:
// keys that come meanwhile skip frames, so the screen never falls behind a held key.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace e2e
