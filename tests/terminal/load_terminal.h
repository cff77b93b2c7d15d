// The capabilities of a terminal type from the terminfo database, for the terminal tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/terminal/term/capabilities.h"

namespace terminal {

inline Capabilities Load(const char* term) {
  Capabilities caps;
  std::string error;
  EXPECT_TRUE(LoadCapabilities(term, caps, error)) << term << ": " << error;
  return caps;
}

// Every terminal type of the installed database, by its file names.
inline std::vector<std::string> InstalledTypes() {
  std::set<std::string> names;
  for (const char* root : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file() && it->path().parent_path().filename().string().size() <= 2)
        names.insert(it->path().filename().string());
  }
  return {names.begin(), names.end()};
}

}  // namespace terminal
