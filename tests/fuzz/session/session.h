// One randomised session: a random document in the block, the program started on the test
// host as the entry point starts it, then the main loop driven key by key by the user model,
// with the page checked after every key. The same driver serves the seeded test and the
// libFuzzer target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/session/choices.h"

namespace fuzz {

// A fresh directory that is the working directory while a session runs, so that every
// export lands in it; the caller's working directory is restored after each session.
class WorkDir {
 public:
  WorkDir();
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  // Enters the directory and removes what an earlier session exported in it.
  void Enter();
  // Goes back to the directory the caller was in.
  void Leave();
  // The names and sizes of the files in it.
  std::vector<std::pair<std::string, long>> Files() const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

struct SessionLimits {
  int maxKeys = 300;
};

struct SessionReport {
  std::string failure;  // empty when everything held
  std::string document;
  std::vector<std::string> keys;
  int exitCode = -1;  // -1: the keys ran out in the main loop

  // What the session reached, so that a set of sessions can show it covered every command.
  int keysDispatched = 0;
  int pageMoves = 0;
  int searchHits = 0;
  int searchMisses = 0;
  int helpShown = 0;
  int linksFollowed = 0;
  int linksRefused = 0;
  int printDialogs = 0;
  int messages = 0;
  long exportedBytes = 0;
  size_t printerBytes = 0;
  bool refusedParameter = false;

  // The document and the keys, to reproduce a failure by hand.
  std::string Replay() const;
};

SessionReport RunSession(Choices& choices, const SessionLimits& limits, WorkDir& dir);

}  // namespace fuzz
