// An export to a disk that fills up: a small tmpfs as the working directory. The run stops
// with "Out of disk space", a file of that name is left whole and nothing else stays behind.
// Skipped, saying why, where a tmpfs cannot be mounted.
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string LongExportable() {
  std::string text = "fFull disk\r";
  for (int n = 1; n <= 400; ++n) text += "Line " + std::to_string(n) + " of a document larger than the disk\r";
  return text;
}

class FullDiskTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = ::testing::TempDir() + "tavrin-fulldisk-" + std::to_string(getpid()) + "-" + name;
    fs::create_directories(dir_);
    if (mount("tavrin-test", dir_.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string dir_;
  bool mounted_ = false;
};

TEST_P(FullDiskTest, LeavesTheOldFileWholeAndNoTemporaryFile) {
  const bool existing = GetParam();
  const std::string old(8000, 'o');
  if (existing) {
    std::ofstream(dir_ + "/out.txt") << old;
  }
  Spawn s = SpawnOf(ReaderWith("fulldisk", Document{LongExportable()}));
  s.workingDirectory = dir_;
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Full disk"));
  ASSERT_TRUE(AnswerExportQuestions(t, "w", "n"));
  if (existing) {
    ASSERT_TRUE(Answer(t, "out.txt\r", "File already exists.  Overwrite ? (Y/N)"));
    t.Send("y");
  } else {
    t.Send("out.txt\r");
  }
  ASSERT_TRUE(t.WaitForText("Out of disk space"));
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 4000));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, existing ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{});
  if (existing) {
    EXPECT_EQ(ReadText(dir_ + "/out.txt"), old);
  }
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, FullDiskTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OverAnOldFile" : "NewName";
                         });

}  // namespace
}  // namespace e2e
