// The capabilities of a terminal type from the terminfo database, for the terminal tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/term/capabilities.h"

namespace terminal {

inline Capabilities Load(const char* term) {
  Capabilities caps;
  std::string error;
  EXPECT_TRUE(LoadCapabilities(term, caps, error)) << term << ": " << error;
  return caps;
}

}  // namespace terminal
