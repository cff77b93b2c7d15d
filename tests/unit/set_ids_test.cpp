// Giving up the IDs of a set-user-ID or set-group-ID start: afterwards the effective and saved
// IDs are the real ones, so the process can never take root's rights back. A child of the
// test (run as root) takes the IDs of such a start by nobody before it asks.
#include "host/posix/set_ids.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// The child's answer as its exit code: 0 when every ID is nobody's afterwards and root's rights
// cannot be taken back; 1 to 3 for what went wrong.
int GiveUpAsChild(uid_t user, gid_t group, bool setUser, bool setGroup) {
  if (setresgid(group, setGroup ? 0 : group, setGroup ? 0 : group) != 0) return 3;
  if (setresuid(user, setUser ? 0 : user, setUser ? 0 : user) != 0) return 3;
  std::string error;
  if (!posix::RunAsRealUser(error)) return 1;
  uid_t r, e, s;
  gid_t rg, eg, sg;
  if (getresuid(&r, &e, &s) != 0 || getresgid(&rg, &eg, &sg) != 0) return 2;
  bool real = r == user && e == user && s == user && rg == group && eg == group && sg == group;
  return real && setuid(0) != 0 && setgid(0) != 0 ? 0 : 2;
}

TEST(SetIdsTest, TheEffectiveAndSavedIdsBecomeTheRealOnes) {
  if (geteuid() != 0) GTEST_SKIP() << "taking the IDs of a set-ID start takes root";
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "no unprivileged user \"nobody\"";
  const struct {
    const char* name;
    bool setUser, setGroup;
  } starts[] = {{"set-user-ID", true, false}, {"set-group-ID", false, true}, {"both", true, true}};
  for (const auto& start : starts) {
    pid_t child = fork();
    if (child == 0) _exit(GiveUpAsChild(nobody->pw_uid, nobody->pw_gid, start.setUser, start.setGroup));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << start.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << start.name << ": 1 refused, 2 an ID kept, 3 the start not taken";
  }
}

TEST(SetIdsTest, AnOrdinaryStartKeepsItsIds) {
  std::string error;
  uid_t before = geteuid();
  EXPECT_TRUE(posix::RunAsRealUser(error)) << error;
  EXPECT_EQ(geteuid(), before);
}

}  // namespace
