/*
 * Makes a uniquely named directory under the system's temporary folder, works on files in it by
 * whole path, and deletes it at the end. The constructor notes the process and, with Enter, the
 * former working directory; the destructor uses both to decide whether to clean up and where to go
 * back to first.
 */
#include "tests/support/scratch_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace scratch {

ScratchDirectory::ScratchDirectory(Entry entry) : owner_(getpid()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-scratch-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? made : "";
  if (entry == Entry::Enter) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

ScratchDirectory::~ScratchDirectory() {
  if (getpid() != owner_) return;
  std::error_code ignored;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  // Permissions a test took away are given back first: the directory must be listable for the loop
  // and writable for remove_all. The loop reaches direct entries only.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

bool ScratchDirectory::Exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ + "/" + name, ignored));
}

std::vector<std::string> ScratchDirectory::Names() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace scratch
