// The effective and saved IDs given up for the real ones.
#include "host/posix/set_ids.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace posix {
namespace {

bool Fail(std::string& error) {
  error = std::strerror(errno);
  return false;
}

}  // namespace

bool RunAsRealUser(std::string& error) {
  uid_t realUser, effectiveUser, savedUser;
  gid_t realGroup, effectiveGroup, savedGroup;
  if (getresuid(&realUser, &effectiveUser, &savedUser) != 0) return Fail(error);
  if (getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0) return Fail(error);
  if ((effectiveGroup != realGroup || savedGroup != realGroup) && setresgid(realGroup, realGroup, realGroup) != 0)
    return Fail(error);
  if ((effectiveUser != realUser || savedUser != realUser) && setresuid(realUser, realUser, realUser) != 0)
    return Fail(error);
  // What the system now holds, asked again: a call that answered success must have done it.
  if (getresuid(&realUser, &effectiveUser, &savedUser) != 0 || getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0)
    return Fail(error);
  if (effectiveUser == realUser && savedUser == realUser && effectiveGroup == realGroup && savedGroup == realGroup)
    return true;
  error = "the IDs stayed as they were";
  return false;
}

}  // namespace posix
