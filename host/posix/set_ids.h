// A reader installed set-user-ID or set-group-ID (say to reach a printer device of another
// owner) runs with the rights of the user who started it: every file it opens, an export, a
// printer path, a terminal description, is opened as that user, so no document session can
// create or replace a file the user could not.
#pragma once
#include <string>

namespace posix {

// Gives the process the real user and group as its effective and saved IDs (the group first,
// while the user may still change it). True when the IDs are now the real ones; false, with
// the system's reason in `error`, when they could not be given up.
bool RunAsRealUser(std::string& error);

}  // namespace posix
