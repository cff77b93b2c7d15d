// A reader installed set-user-ID root or set-group-ID root, run by an unprivileged user, writes
// only what that user may write: a print run to a root-owned file in a folder of root's leaves
// the file byte for byte as it was, an export there creates nothing, and the reader still
// works and ends as usual. The test installs the copy itself, so it runs where the tests run
// as root, and starts the reader as the user "nobody".
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/reader_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_directory.h"

namespace e2e {
namespace {

constexpr const char* kRootsBytes = "root's own bytes\n";

struct InstallCase {
  const char* name;
  mode_t mode;  // of the installed copy, owned by root and group root
};

class SetIdTest : public ::testing::TestWithParam<InstallCase> {};

TEST_P(SetIdTest, TheReaderWritesWithTheRightsOfItsUser) {
  if (geteuid() != 0) GTEST_SKIP() << "installing a set-ID copy of root's takes root";
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "no unprivileged user \"nobody\"";

  scratch::ScratchDirectory dir(scratch::ScratchDirectory::Entry::StayOutside);
  const std::string& home = dir.path();
  ASSERT_EQ(chmod(home.c_str(), 0755), 0);  // nobody may enter it, not write in it
  // Root's folder, writable by root and its group only, with root's file in it.
  const std::string guarded = home + "/guarded";
  ASSERT_EQ(mkdir(guarded.c_str(), 0770), 0);
  ASSERT_EQ(chown(guarded.c_str(), 0, 0), 0);
  dir.Write("guarded/printer", kRootsBytes);
  ASSERT_EQ(chown((guarded + "/printer").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod((guarded + "/printer").c_str(), 0660), 0);

  std::string text = "fInstalled copy\r";
  for (int n = 1; n <= 30; ++n) text += "Line " + std::to_string(n) + "\r";
  const std::string reader = ReaderWith(std::string("set-id-") + GetParam().name, Document{text});
  ASSERT_EQ(chown(reader.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(reader.c_str(), GetParam().mode), 0);

  Spawn s = SpawnOf(reader);
  s.workingDirectory = home;
  s.env["TAVRIN_LPT1"] = guarded + "/printer";
  s.user = static_cast<int>(nobody->pw_uid);
  s.group = static_cast<int>(nobody->pw_gid);
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(1, "Installed copy")) << t.ScreenText();

  ASSERT_TRUE(Answer(t, "p", "Send to <P>rinter or <F>ile ?"));
  ASSERT_TRUE(Answer(t, "p", "<S>creen only or <W>hole manuscript ?"));
  t.Send("w");
  EXPECT_TRUE(t.WaitForText("PRINTER NOT READY")) << "the user may not open root's file\n" << t.ScreenText();
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(25).find("<F>ind") != std::string::npos; }, 6000));

  ASSERT_TRUE(AnswerExportQuestions(t, "w", "n"));
  t.Send("guarded/new.txt\r");
  EXPECT_TRUE(t.WaitForText("File not found")) << "the user may not create a file in root's folder\n" << t.ScreenText();
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText().find("File not found") == std::string::npos; }, 6000));

  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(t.ModesRestored());
  EXPECT_EQ(dir.Read("guarded/printer"), kRootsBytes);
  EXPECT_FALSE(dir.Exists("guarded/new.txt"));
  struct stat after {};
  ASSERT_EQ(stat((guarded + "/printer").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
}

INSTANTIATE_TEST_SUITE_P(Installs, SetIdTest,
                         ::testing::Values(InstallCase{"SetUserIdRoot", 04755}, InstallCase{"SetGroupIdRoot", 02755}),
                         tabletest::RowName());

}  // namespace
}  // namespace e2e
