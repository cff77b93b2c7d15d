// A fresh directory in the temporary folder for the files a test makes, removed with all it
// holds when the object goes (by the process that made it, not by a forked child that leaves
// through exit()), so that test runs leave nothing behind.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace scratch {

class ScratchDirectory {
 public:
  // Enter: the directory is also the working directory until the object goes. StayOutside:
  // the working directory stays as it is, for files that programs of the test are given by
  // their whole path.
  enum class Entry { Enter, StayOutside };

  explicit ScratchDirectory(Entry entry = Entry::Enter);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string Read(const std::string& name) const;  // a file's bytes, "" when missing
  void Write(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names() const;  // every entry, sorted

 private:
  std::string path_;
  std::string previous_;  // the working directory to go back to; "" when it was not left
  pid_t owner_;
};

}  // namespace scratch
