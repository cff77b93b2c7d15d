// Text files keep their error codes each for itself: a failure skips the later writes of its
// own file only, until TakeIoError takes its code; other files and the console go on.
#include "screen/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "host/script/script_host.h"
#include "machine/host_services.h"
#include "screen/console.h"
#include "tests/support/print_streams.h"

namespace {

Text T(const char* s) {
  return Text(reinterpret_cast<const uint8_t*>(s), static_cast<uint8_t>(std::char_traits<char>::length(s)));
}

TEST(TextFileTest, AFailureStaysWithItsFile) {
  script::Reset();
  StartScreen();  // the screen's segment too, which an earlier test may have left elsewhere
  printfx::ScratchDirectory dir;
  TextFile failing, other;
  BindFile(failing, T("failing"));
  OpenForWrite(failing);
  BindStandardOutput(other);
  OpenForWrite(other);
  ASSERT_EQ(TakeIoError(failing), kDosOk);
  ASSERT_EQ(TakeIoError(other), kDosOk);

  WriteString(failing, T("lost"));
  script::FailOneFileWrite(kDosDiskWriteError);
  FlushFile(failing);
  WriteString(failing, T("skipped"));  // the code is not taken yet: skipped
  FlushFile(failing);

  WriteString(other, T("kept"));
  FlushFile(other);
  MoveCursor(1, 1);
  WriteChar(ConsoleOut, 'Q');
  EXPECT_EQ(script::StandardOutputBytes(), "kept") << "another file still writes";
  EXPECT_EQ(script::CharAt(1, 1), 'Q') << "the console is never silenced";
  EXPECT_EQ(TakeIoError(other), kDosOk);

  EXPECT_EQ(TakeIoError(failing), kDosDiskWriteError);
  EXPECT_EQ(TakeIoError(failing), kDosOk) << "taken once";
  WriteString(failing, T("again"));
  CloseFile(failing);
  EXPECT_EQ(TakeIoError(failing), kDosOk);
  EXPECT_EQ(dir.Read("failing"), "again");
  CloseFile(other);
}

// The close of a file whose write failed still closes it, and the first code is the one kept.
TEST(TextFileTest, CloseAfterAFailureClosesAndKeepsTheFirstCode) {
  script::Reset();
  printfx::ScratchDirectory dir;
  TextFile file;
  BindFile(file, T("out"));
  OpenForWrite(file);
  WriteString(file, T("abc"));
  script::FailOneFileWrite(kDosAccessDenied);
  FlushFile(file);
  CloseFile(file);
  EXPECT_EQ(file.handle, -1);
  EXPECT_EQ(TakeIoError(file), kDosAccessDenied);
  WriteChar(file, 'x');
  EXPECT_EQ(TakeIoError(file), kDosFileNotOpen) << "a closed file takes no more writes";
}

}  // namespace
