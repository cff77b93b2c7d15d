// Files written as a whole on POSIX, where the usual way (a temporary file beside the old one,
// renamed over it) is closed: a folder that takes no new file, where the old file is written
// over only when the disk has room for the new text, and a terminal, which gets the glyphs
// of the bytes and never a control byte. A written file never keeps set-user-ID or
// set-group-ID.
#include "host/posix/replacing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/host_services.h"

namespace {

namespace fs = std::filesystem;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Opens, writes in pieces of at most 4,096 bytes (as the text files do) and commits.
uint16_t Replace(const std::string& path, const std::string& text) {
  posix::ReplacingFile file;
  uint16_t code = posix::OpenReplacing(path, file);
  if (code != kDosOk) return code;
  for (size_t at = 0; at < text.size() && code == kDosOk; at += 4096) {
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(4096, text.size() - at));
    code = posix::WriteReplacing(file, Bytes(text) + at, count, posix::PollOnly);
  }
  if (code != kDosOk) {
    posix::AbandonReplacing(file);
    return code;
  }
  return posix::CommitReplacing(file);
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '-';
    base_ = ::testing::TempDir() + "tavrin-replacing-" + std::to_string(getpid()) + "-" + name;
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  bool Mount(const char* source, const std::string& at, const char* type, unsigned long flags, const char* data) {
    if (mount(source, at.c_str(), type, flags, data) != 0) return false;
    if ((flags & MS_REMOUNT) == 0) mounts_.push_back(at);
    return true;
  }

  std::string base_;
  std::vector<std::string> mounts_;
};

TEST_F(FolderFixture, AReplacedFileLosesSetUserIdAndSetGroupId) {
  const std::string path = base_ + "/program";
  std::ofstream(path) << "old";
  ASSERT_EQ(chmod(path.c_str(), 06755), 0);
  ASSERT_EQ(Replace(path, "new text"), kDosOk);
  EXPECT_EQ(ReadAll(path), "new text");
  EXPECT_EQ(ModeOf(path), 0755u);
}

// A file that may be written in a folder that takes no new file: the folder is a read-only
// file system, the file on it a bind mount of a file on a 16 KiB disk of its own (with the
// old text in two of its four pages). Where root cannot mount, skipped.
class HeldFileTest : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    disk_ = base_ + "/disk";
    folder_ = base_ + "/folder";
    path_ = folder_ + "/out.txt";
    fs::create_directories(disk_);
    fs::create_directories(folder_);
    if (!Mount("tavrin-disk", disk_, "tmpfs", 0, "size=16k") || !Mount("tavrin-folder", folder_, "tmpfs", 0, "size=4k"))
      GTEST_SKIP() << "no tmpfs can be mounted here";
    std::ofstream(disk_ + "/out.txt") << old_;
    std::ofstream(path_) << "";
    ASSERT_TRUE(Mount((disk_ + "/out.txt").c_str(), path_, nullptr, MS_BIND, nullptr));
    ASSERT_TRUE(Mount(nullptr, folder_, nullptr, MS_REMOUNT | MS_RDONLY, nullptr));
    int fd = open((folder_ + "/probe").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_LT(fd, 0) << "the folder takes a new file";
    ASSERT_EQ(errno, EROFS);
    ASSERT_EQ(ReadAll(path_), old_);
  }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    return names;
  }

  const std::string old_ = std::string(8000, 'o');
  std::string disk_, folder_, path_;
};

struct HeldCase {
  const char* name;
  size_t newSize;  // bytes of the new text, of the letters a to z in turn
  bool fits;       // the disk has room for it
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldFileTableTest : public HeldFileTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldFileTableTest, TheFileHoldsTheNewTextOrKeepsTheOld) {
  const HeldCase& c = GetParam();
  std::string text(c.newSize, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  uint16_t code = Replace(path_, text);
  if (c.fits) {
    EXPECT_EQ(code, kDosOk);
    EXPECT_EQ(ReadAll(path_), text);
  } else {
    EXPECT_EQ(code, kDosDiskWriteError);
    EXPECT_EQ(ReadAll(path_), old_) << "the old text is whole";
  }
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(Table, HeldFileTableTest,
                         ::testing::Values(HeldCase{"Shorter", 100, true}, HeldCase{"Longer", 12000, true},
                                           HeldCase{"LargerThanTheDisk", 20000, false},
                                           HeldCase{"FarLargerThanTheDisk", 60000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing reaches the file before the commit, and an abandoned one keeps the old text.
TEST_F(HeldFileTest, AnAbandonedFileKeepsTheOldText) {
  posix::ReplacingFile file;
  ASSERT_EQ(posix::OpenReplacing(path_, file), kDosOk);
  const std::string text(3000, 'n');
  ASSERT_EQ(posix::WriteReplacing(file, Bytes(text), 3000, posix::PollOnly), kDosOk);
  EXPECT_EQ(ReadAll(path_), old_);
  posix::AbandonReplacing(file);
  EXPECT_EQ(ReadAll(path_), old_);
}

TEST_F(HeldFileTest, AFileWrittenOverLosesSetUserIdAndSetGroupId) {
  ASSERT_EQ(chmod(path_.c_str(), 06755), 0);
  ASSERT_EQ(Replace(path_, "new text"), kDosOk);
  EXPECT_EQ(ReadAll(path_), "new text");
  EXPECT_EQ(ModeOf(path_), 0755u);
}

// A pseudo-terminal in raw mode, so that what the file writes is what its master reads.
class TerminalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    name_ = ptsname(master_);
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    struct termios modes {};
    ASSERT_EQ(tcgetattr(slave_, &modes), 0);
    cfmakeraw(&modes);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &modes), 0);
    const char* locale = std::getenv("LC_ALL");
    keptLocale_ = locale != nullptr ? locale : "";
    hadLocale_ = locale != nullptr;
  }
  void TearDown() override {
    if (hadLocale_)
      setenv("LC_ALL", keptLocale_.c_str(), 1);
    else
      unsetenv("LC_ALL");
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  std::string Received() const {
    std::string out;
    char buffer[4096];
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    return out;
  }

  int master_ = -1, slave_ = -1;
  std::string name_, keptLocale_;
  bool hadLocale_ = false;
};

struct TerminalCase {
  const char* name;
  const char* locale;
  const char* shown;  // what the terminal receives for the bytes of kExported
};

// A title sequence, the bell, a line end, style codes, a form feed, byte 0, a letter of the
// upper half, and a CR LF that two writes split, and a lone CR at the very end.
const std::string kExported[] = {std::string("A\x1b]2;PWNED\x07\r\n\x03\x06\x0c\x00\x82\x7f", 19) + "x\r", "\nend\r"};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalFileTableTest : public TerminalFileTest, public ::testing::WithParamInterface<TerminalCase> {};

TEST_P(TerminalFileTableTest, GetsTheGlyphsAndNoControlByte) {
  const TerminalCase& c = GetParam();
  setenv("LC_ALL", c.locale, 1);
  posix::ReplacingFile file;
  ASSERT_EQ(posix::OpenReplacing(name_, file), kDosOk);
  for (const std::string& piece : kExported)
    ASSERT_EQ(posix::WriteReplacing(file, Bytes(piece), static_cast<uint16_t>(piece.size()), posix::PollOnly), kDosOk);
  ASSERT_EQ(posix::CommitReplacing(file), kDosOk);
  std::string got = Received();
  EXPECT_EQ(got, c.shown);
  for (size_t i = 0; i < got.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(got[i]);
    bool lineEnd =
        (b == '\r' && i + 1 < got.size() && got[i + 1] == '\n') || (b == '\n' && i > 0 && got[i - 1] == '\r');
    EXPECT_TRUE(lineEnd || (b >= 32 && b != 127)) << "control byte " << int(b) << " at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalFileTableTest,
    ::testing::Values(TerminalCase{"Utf8", "C.UTF-8",
                                   "A\u2190]2;PWNED\u2022\r\n\u2665\u2660\u2640 \u00e9\u2302x\r\nend\u266a"},
                      TerminalCase{"Ascii", "C", "A<]2;PWNED*\r\n**o e^x\r\nendd"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is not a terminal keeps its bytes.
TEST_F(FolderFixture, AFileKeepsItsControlBytes) {
  const std::string path = base_ + "/out.txt";
  ASSERT_EQ(Replace(path, kExported[0] + kExported[1]), kDosOk);
  EXPECT_EQ(ReadAll(path), kExported[0] + kExported[1]);
}

}  // namespace
