// The tavrin program against outputs and inputs that are not what they seem: targets that
// are not files, links, endless inputs, outputs that fail, characters that a terminal would
// take as controls, numbers in odd forms.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/message_text.h"

namespace {

namespace fs = std::filesystem;

using genfix::Result;

class HostileUseTest : public genfix::TavrinRunTest {
 protected:
  void SetUp() override {
    TavrinRunTest::SetUp();
    genfix::WriteFile(Path("doc.txt"), "hello\n");
  }

  std::string MakeTo(const std::string& out) const {
    return "make " + Path("doc.txt") + " -o " + out + " --viewer " + Path("viewer");
  }

  std::vector<std::string> Entries(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// What an output name is before the run, to see that the run left it as it was.
std::string Describe(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "missing";
  std::string kind = std::to_string(info.st_mode & S_IFMT);
  if (S_ISLNK(info.st_mode)) return kind + " -> " + fs::read_symlink(path).string();
  return kind + " size " + std::to_string(info.st_size);
}

bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

struct NotAFile {
  const char* name;
  std::function<bool(const std::string&)> make;  // false: this machine cannot make it
  const char* said;
};

TEST_F(HostileUseTest, NeverReplacesWhatIsNotAFile) {
  const NotAFile cases[] = {
      {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, "is a FIFO"},
      {"socket", MakeSocket, "is a socket"},
      {"device", [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       "is a character device"},
      {"link-to-null", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; },
       "names /dev/null, which is a character device"},
      {"link-to-stdout", [](const std::string& p) { return symlink("/proc/self/fd/1", p.c_str()) == 0; },
       "names /dev/null, which is a character device"},
      {"dangling-link", [](const std::string& p) { return symlink("nowhere", p.c_str()) == 0; },
       "is a symbolic link to nothing"},
      {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "is a directory"},
  };
  for (const NotAFile& c : cases) {
    std::string target = Path(c.name);
    if (!c.make(target)) {
      std::printf("(%s: cannot be made here, not tried)\n", c.name);
      continue;
    }
    std::string before = Describe(target);
    std::vector<std::string> entries = Entries(dir_);
    Result r = Tavrin(MakeTo(target), ">/dev/null");
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(Describe(target), before) << c.name;
    EXPECT_EQ(Entries(dir_), entries) << c.name << ": nothing is left behind";
  }
}

TEST_F(HostileUseTest, AStandardOutputThatIsAPipeIsNotWrittenEither) {
  ASSERT_EQ(symlink("/proc/self/fd/1", Path("out").c_str()), 0);
  Result r = Tavrin(MakeTo(Path("out")), "| cat >/dev/null");
  EXPECT_NE(r.err.find("is a symbolic link to nothing that can be written"), std::string::npos) << r.err;
  EXPECT_EQ(fs::read_symlink(Path("out")).string(), "/proc/self/fd/1");
}

TEST_F(HostileUseTest, ALinkToAFileHasItsFileReplacedInItsOwnFolder) {
  fs::create_directory(Path("kept"));
  genfix::WriteFile(Path("kept/reader"), "yesterday's reader");
  chmod(Path("kept/reader").c_str(), 0640);
  ASSERT_EQ(symlink("kept/reader", Path("link").c_str()), 0);
  Result r = Tavrin(MakeTo(Path("link")));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fs::read_symlink(Path("link")).string(), "kept/reader") << "the link stays a link";
  EXPECT_EQ(genfix::ReadFile(Path("kept/reader")).size(), fs::file_size(Path("viewer")));
  EXPECT_EQ(Entries(Path("kept")), std::vector<std::string>{"reader"}) << "no temporary file is left";
  EXPECT_EQ(fs::status(Path("kept/reader")).permissions(), static_cast<fs::perms>(0750));
}

TEST_F(HostileUseTest, AReplacedReaderKeepsItsPermissionsWithExecuteWhereReadIs) {
  const std::pair<unsigned, unsigned> modes[] = {{0700, 0700}, {0640, 0750}, {0604, 0705}, {0600, 0700}, {0200, 0200}};
  for (auto [before, after] : modes) {
    std::string out = Path("reader-" + std::to_string(before));
    genfix::WriteFile(out, "old");
    chmod(out.c_str(), before);
    ASSERT_EQ(Tavrin(MakeTo(out)).code, 0) << std::oct << before;
    struct stat info;
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, after) << std::oct << before;
  }
  ASSERT_EQ(Tavrin(MakeTo(Path("new"))).code, 0);
  EXPECT_EQ(fs::status(Path("new")).permissions(), static_cast<fs::perms>(0755)) << "a new reader";
}

// Outputs that are files but not this user's to replace: the permission bits that apply to him
// give no write (root included), another user's file in a folder that others can write, the
// running tavrin program under any name.
struct NotYours {
  const char* name;
  std::function<bool(const std::string& dir, std::string& out)> make;  // false: cannot be made here
  const char* said;
};

// Makes `dir/name` holding "old" with `mode`, owned by `owner` when that is not this user.
bool OldFile(const std::string& path, unsigned mode, uid_t owner) {
  genfix::WriteFile(path, "old");
  return chmod(path.c_str(), mode) == 0 && (owner == geteuid() || chown(path.c_str(), owner, owner) == 0);
}

// A folder of its own in `dir` with the given mode (mkdir would take the umask off).
bool Folder(const std::string& path, unsigned mode) {
  return mkdir(path.c_str(), 0700) == 0 && chmod(path.c_str(), mode) == 0;
}

constexpr uid_t kOtherUser = 65534;  // nobody

TEST_F(HostileUseTest, NeverReplacesAFileThatIsNotTheUsersToReplace) {
  const NotYours cases[] = {
      {"read-only", [](const std::string& d, std::string& o) { return OldFile(o = d + "/r", 0444, geteuid()); },
       "is read-only for you (mode 0444); nothing was written"},
      {"owner-cannot-write",
       [](const std::string& d, std::string& o) { return OldFile(o = d + "/r", 0466, geteuid()); },
       "is read-only for you (mode 0466)"},
      {"others-cannot-write",
       [](const std::string& d, std::string& o) { return OldFile(o = d + "/r", 0664, kOtherUser); },
       "is read-only for you (mode 0664)"},
      {"through-a-link",
       [](const std::string& d, std::string& o) {
         return OldFile(d + "/r", 0400, geteuid()) && symlink("r", (o = d + "/link").c_str()) == 0;
       },
       "/link names " /* the file's whole path follows */},
      {"another-users-in-a-sticky-folder",
       [](const std::string& d, std::string& o) {
         return Folder(d + "/tmp", 01777) && OldFile(o = d + "/tmp/r", 0666, kOtherUser);
       },
       "belongs to another user, in a folder that others can write too; nothing was written"},
      {"another-users-in-a-shared-folder",
       [](const std::string& d, std::string& o) {
         return Folder(d + "/shared", 0777) && OldFile(o = d + "/shared/r", 0666, kOtherUser);
       },
       "belongs to another user"},
      {"another-users-in-a-group-folder",
       [](const std::string& d, std::string& o) {
         return Folder(d + "/group", 0770) && OldFile(o = d + "/group/r", 0666, kOtherUser);
       },
       "belongs to another user"},
  };
  for (const NotYours& c : cases) {
    std::string dir = genfix::TempDirectory(), out;
    if (!c.make(dir, out)) {
      std::printf("(%s: cannot be made here, not tried)\n", c.name);
      continue;
    }
    struct stat before;
    ASSERT_EQ(lstat(out.c_str(), &before), 0) << c.name;
    std::vector<std::string> entries = Entries(fs::path(out).parent_path());
    Result r = Tavrin(MakeTo(out));
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
    struct stat after;
    ASSERT_EQ(lstat(out.c_str(), &after), 0) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": not replaced";
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(genfix::ReadFile(out), "old") << c.name;
    EXPECT_EQ(Entries(fs::path(out).parent_path()), entries) << c.name << ": nothing is left behind";
  }
}

// The same owners and folders where the file is the user's to replace.
TEST_F(HostileUseTest, ReplacesWhatTheUserMayReplace) {
  const NotYours cases[] = {
      {"own-in-a-sticky-folder",
       [](const std::string& d, std::string& o) {
         return Folder(d + "/tmp", 01777) && OldFile(o = d + "/tmp/r", 0644, geteuid());
       },
       ""},
      {"another-users-writable-in-a-private-folder",
       [](const std::string& d, std::string& o) { return OldFile(o = d + "/r", 0666, kOtherUser); }, ""},
  };
  for (const NotYours& c : cases) {
    std::string dir = genfix::TempDirectory(), out;
    if (!c.make(dir, out)) {
      std::printf("(%s: cannot be made here, not tried)\n", c.name);
      continue;
    }
    Result r = Tavrin(MakeTo(out));
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(fs::file_size(out), fs::file_size(Path("viewer"))) << c.name;
  }
}

TEST_F(HostileUseTest, NeverOverwritesTheRunningGenerator) {
  ASSERT_EQ(std::system(("cp " + std::string(TAVRIN_PROGRAM) + " " + Path("tavrin")).c_str()), 0);
  std::string copy = genfix::ReadFile(Path("tavrin"));
  ASSERT_EQ(link(Path("tavrin").c_str(), Path("hard-link").c_str()), 0);
  const std::string outputs[] = {"/proc/self/exe", Path("tavrin"), Path("hard-link")};
  for (const std::string& out : outputs) {
    int status = std::system((Path("tavrin") + " " + MakeTo(out) + " 2>" + captures_ + "/err").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(genfix::ReadFile(captures_ + "/err").find("is the tavrin program itself; name another output"),
              std::string::npos)
        << out << ": " << genfix::ReadFile(captures_ + "/err");
    EXPECT_EQ(genfix::ReadFile(Path("tavrin")), copy) << out;
  }
}

// A stop while the reader is written, or a failure of its last step, leaves no temporary file
// and an output that is the old one or the whole new one. strace brings the signal or the
// failure at the named system call: the flush to disk, where the file holds all its bytes, or
// the rename that puts it in place.
struct StopCase {
  const char* name;
  std::string inject;  // strace's -e inject=...
  int code;            // the exit code, 128 + the signal's number for a stop
  bool replaced;       // the output is the new reader, else still the old file
};

TEST_F(HostileUseTest, AStoppedOrFailedMakeLeavesNoTemporaryFile) {
  const StopCase cases[] = {
      {"term-at-the-flush", "fsync:signal=TERM", 128 + SIGTERM, false},
      {"int-at-the-flush", "fsync:signal=INT", 128 + SIGINT, false},
      {"hup-at-the-flush", "fsync:signal=HUP", 128 + SIGHUP, false},
      // the signal waits until the file is in place, then ends the program
      {"term-at-the-rename", "rename:signal=TERM", 128 + SIGTERM, true},
      {"failed-rename", "rename:error=EACCES", 1, false},
      // a file system without unnamed files: the third open is the unnamed file's
      {"term-at-the-flush-of-a-named-file", "openat:error=EOPNOTSUPP:when=3 -e inject=fsync:signal=TERM:when=1",
       128 + SIGTERM, true},
  };
  for (const StopCase& c : cases) {
    genfix::WriteFile(Path("out"), "old");
    std::vector<std::string> entries = Entries(dir_);
    std::string trace = captures_ + "/trace";
    Result r = Tavrin(MakeTo(Path("out")), "", "strace -qq -o " + trace + " -e inject=" + c.inject);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    std::string traced = genfix::ReadFile(trace);
    EXPECT_TRUE(traced.find("(INJECTED)") != std::string::npos || traced.find("si_code=SI_KERNEL") != std::string::npos)
        << c.name << ": strace did its part";
    EXPECT_EQ(Entries(dir_), entries) << c.name << ": nothing is left behind";
    if (c.replaced)
      EXPECT_EQ(genfix::ReadFile(Path("out")).size(), fs::file_size(Path("viewer"))) << c.name;
    else
      EXPECT_EQ(genfix::ReadFile(Path("out")), "old") << c.name;
  }
  EXPECT_NE(genfix::ReadFile(captures_ + "/trace").find("O_TMPFILE, 0600) = -1 EOPNOTSUPP"), std::string::npos)
      << "the last case writes a named file";
}

// Under a file-size limit a write fails with EFBIG, which is reported as any failed write,
// instead of the signal ending the program halfway.
TEST_F(HostileUseTest, AFileSizeLimitIsReported) {
  genfix::WriteFile(Path("out"), "old");
  std::vector<std::string> entries = Entries(dir_);
  Result made = Tavrin(MakeTo(Path("out")), "", "ulimit -f 8;");  // 8 KiB; the stand-in viewer is larger
  EXPECT_EQ(made.code, 1) << made.err;
  EXPECT_EQ(made.err, "tavrin: cannot write " + Path("out") +
                          ": File too large (the file-size limit, ulimit -f, is smaller than the reader)\n");
  EXPECT_EQ(genfix::ReadFile(Path("out")), "old");
  EXPECT_EQ(Entries(dir_), entries) << "nothing is left behind";

  std::string text;
  for (int i = 0; i < 600; ++i) text += "line " + std::to_string(i) + " of a longer text\n";  // 14 KB
  genfix::WriteFile(Path("long.txt"), text);
  ASSERT_EQ(Tavrin("make " + Path("long.txt") + " -o " + Path("long") + " --viewer " + Path("viewer")).code, 0);
  Result extracted = Tavrin("extract " + Path("long"), ">" + Path("long-back.txt"), "ulimit -f 8;");
  EXPECT_EQ(extracted.code, 1);
  EXPECT_EQ(extracted.err, "tavrin: cannot write the standard output: File too large\n");
}

// A new reader is made as the linker makes a program: 0777 less the umask, so a user who keeps
// his files private gets a private reader of his document.
TEST_F(HostileUseTest, ANewReaderTakesTheUmask) {
  const std::pair<std::string, unsigned> cases[] = {{"022", 0755}, {"077", 0700}, {"027", 0750}, {"002", 0775}};
  for (const auto& [mask, mode] : cases) {
    std::string out = Path("new-" + mask);
    ASSERT_EQ(Tavrin(MakeTo(out), "", "umask " + mask + ";").code, 0) << mask;
    struct stat info;
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << "umask " << mask;
  }
}

// A web page is a document, not a program: 0666 less the umask when new, and a page written
// over a file keeps that file's bits without execute. A DOS reader keeps its run bits.
TEST_F(HostileUseTest, AWebPageIsWrittenWithoutExecuteBits) {
  struct Case {
    std::string target, mask;
    unsigned before, after;  // before 0: a new file
  };
  const Case cases[] = {{"web", "022", 0, 0644},    {"web", "077", 0, 0600},    {"web", "002", 0, 0664},
                        {"web", "022", 0755, 0644}, {"web", "022", 0640, 0640}, {"dos", "022", 0, 0755},
                        {"dos", "022", 0644, 0755}};
  int n = 0;
  for (const Case& c : cases) {
    std::string out = Path("out-" + std::to_string(n++));
    if (c.before != 0) {
      genfix::WriteFile(out, "old");
      chmod(out.c_str(), c.before);
    }
    Result r = Tavrin("make " + Path("doc.txt") + " -o " + out + " --target " + c.target, "", "umask " + c.mask + ";");
    ASSERT_EQ(r.code, 0) << r.err;
    struct stat info;
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after) << c.target << " umask " << c.mask << " over " << std::oct << c.before;
  }
}

// Under a memory limit an input that never ends would end the program with an abort.
TEST_F(HostileUseTest, AnEndlessInputIsRefusedAtItsBound) {
  const std::string verbs[] = {"check /dev/zero", "make /dev/zero -o " + Path("out"), "extract /dev/zero",
                               "make - -o " + Path("out") + " </dev/zero"};
  for (const std::string& verb : verbs) {
    int status = std::system(
        ("ulimit -v 2000000; " + std::string(TAVRIN_PROGRAM) + " " + verb + " >/dev/null 2>" + captures_ + "/err")
            .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << verb;
    EXPECT_NE(genfix::ReadFile(captures_ + "/err").find("is larger than"), std::string::npos) << verb;
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}

// A line of nothing but blanks, as long as the input may be, folds in a second or two; a fold
// that looked at the whole rest of the line for each row took a quarter of an hour.
TEST_F(HostileUseTest, FoldingALineOfBlanksNeverHoldsTheProgram) {
  for (const char blank : {'\t', ' '}) {
    genfix::WriteFile(Path("blanks.txt"), std::string(4000000, blank));
    int status = std::system(("timeout 60 " + std::string(TAVRIN_PROGRAM) + " check --wrap " + Path("blanks.txt") +
                              " >/dev/null 2>" + captures_ + "/err")
                                 .c_str());
    ASSERT_TRUE(WIFEXITED(status)) << int(blank);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "124: still folding after a minute; blank " << int(blank);
    EXPECT_NE(genfix::ReadFile(captures_ + "/err").find("passes 1048576 characters"), std::string::npos);
  }
}

// A text of the largest size that tavrin reads, folded to the narrowest row, in lines of words
// (every character its own row) and in one line, is made with at most 32 bytes of memory for
// each of its bytes: a text held whole as pieces and rows took over 200.
TEST_F(HostileUseTest, ALargeTextNeedsMemoryInProportion) {
  std::string words;
  for (int i = 0; words.size() < (size_t{4} << 20) - 64; ++i) words += i % 9 == 8 ? "the reader\n" : "document ";
  std::string oneLine = words;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  const std::pair<const char*, const std::string*> texts[] = {{"lines", &words}, {"one-line", &oneLine}};
  for (const auto& [name, text] : texts) {
    genfix::WriteFile(Path("large.txt"), *text);
    for (const std::string& run : {"check " + Path("large.txt"), "make " + Path("large.txt") + " -o " + Path("out") +
                                                                     " --viewer " + Path("viewer")}) {
      // GNU time reports the largest resident size of the program it starts, in KiB.
      std::string peakFile = captures_ + "/peak";
      Result r = Tavrin(run + " --wrap --margin 79", ">/dev/null", "/usr/bin/time -o " + peakFile + " -f %M");
      EXPECT_NE(r.err.find("error: the text passes "), std::string::npos) << name << ": " << r.err;
      std::string peak = genfix::ReadFile(peakFile);  // after a line on the exit code 1
      peak = peak.substr(peak.rfind('\n', peak.size() - 2) + 1);
      double perByte = std::atof(peak.c_str()) * 1024 / static_cast<double>(text->size());
      EXPECT_GT(perByte, 0) << name << ": " << genfix::ReadFile(peakFile);
      EXPECT_LE(perByte, 32) << name << ": " << run;
    }
  }
  EXPECT_FALSE(fs::exists(Path("out"))) << "far too long for a reader";
}

// A text with an error every three bytes, as large as tavrin reads, is checked and refused with
// at most 32 bytes of memory for each of its bytes: its first messages are printed and the rest
// counted. Every message held took 89.
TEST_F(HostileUseTest, ATextOfErrorsNeedsMemoryInProportion) {
  std::string errors;
  while (errors.size() + 3 < size_t{4} << 20) errors += "{q}";
  genfix::WriteFile(Path("errors.txt"), errors);
  const size_t count = errors.size() / 3;
  for (const std::string& run : {"check " + Path("errors.txt"),
                                 "make " + Path("errors.txt") + " -o " + Path("out") + " --viewer " + Path("viewer")}) {
    std::string peakFile = captures_ + "/peak";
    Result r = Tavrin(run, ">/dev/null", "/usr/bin/time -o " + peakFile + " -f %M");
    EXPECT_EQ(r.code, 1) << run;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 51) << run;
    // The first 50 in their order, the 51st counted.
    EXPECT_EQ(r.err.find(Path("errors.txt") + ":1:1: error: unknown notation {q}"), 0u) << r.err;
    size_t last = r.err.find(Path("errors.txt") + ":1:148: error: unknown notation {q}");
    EXPECT_NE(last, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(":1:151:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Path("errors.txt") + ": " + std::to_string(count - 50) + " more not shown\n"),
              std::string::npos)
        << r.err.substr(r.err.size() - std::min<size_t>(r.err.size(), 200));
    std::string peak = genfix::ReadFile(peakFile);  // after a line on the exit code 1
    peak = peak.substr(peak.rfind('\n', peak.size() - 2) + 1);
    double perByte = std::atof(peak.c_str()) * 1024 / static_cast<double>(errors.size());
    EXPECT_GT(perByte, 0) << genfix::ReadFile(peakFile);
    EXPECT_LE(perByte, 32) << run;
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}

// An input within the bound that needs more memory than a limit gives is refused with a word,
// as any other input that cannot be made, never with an abort.
TEST_F(HostileUseTest, TooLittleMemoryIsARefusalNotAnAbort) {
  genfix::WriteFile(Path("controls.txt"), std::string(4000000, '\x01'));  // an error at every byte
  for (const std::string& verb :
       {"check " + Path("controls.txt"), "make " + Path("controls.txt") + " -o " + Path("out")}) {
    int status = std::system(
        ("ulimit -v 300000; " + std::string(TAVRIN_PROGRAM) + " " + verb + " >/dev/null 2>" + captures_ + "/err")
            .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << verb << ": status " << status;
    EXPECT_NE(genfix::ReadFile(captures_ + "/err"), "") << verb << ": a refusal says why";
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(HostileUseTest, AFailedStandardOutputIsReported) {
  ASSERT_EQ(Tavrin(MakeTo(Path("reader"))).code, 0);
  const std::string runs[] = {"check " + Path("doc.txt"), "extract " + Path("reader"), "--help"};
  for (const std::string& args : runs) {
    for (const char* out : {">/dev/full", ">&-"}) {
      Result r = Tavrin(args, out);
      EXPECT_EQ(r.code, 1) << args << " " << out;
      EXPECT_NE(r.err.find("tavrin: cannot write the standard output: "), std::string::npos) << args << " " << out;
    }
  }
}

TEST_F(HostileUseTest, NumbersInOddFormsAreRefusedAndReportedAsTyped) {
  Result big = Tavrin(MakeTo(Path("out")) + " --margin 99999999");
  EXPECT_EQ(big.code, 1);
  EXPECT_NE(big.err.find("error: the margin is 99999999; it may be 0 to 79"), std::string::npos) << big.err;
  for (const char* value : {"\"$(printf '\\t5')\"", "\"$(printf '\\n5')\"", "' 5'"}) {
    Result margin = Tavrin(MakeTo(Path("out")) + " --margin " + value);
    EXPECT_EQ(margin.code, 2) << value;
    EXPECT_NE(margin.err.find("--margin takes a number"), std::string::npos) << value;
    Result colors = Tavrin(MakeTo(Path("out")) + " --colors 8A," + value + ",1E");
    EXPECT_EQ(colors.code, 2) << value;
  }
  EXPECT_FALSE(fs::exists(Path("out")));
}

// Characters that a terminal takes as controls (C1 CSI and OSC, a right-to-left override)
// in a text, a title and a file name.
TEST_F(HostileUseTest, MessagesNameControlCharactersInsteadOfEchoingThem) {
  std::string name = Path(
      "x\xC2\x9B"
      "2J.txt");
  genfix::WriteFile(name,
                    "a\xC2\x9B"
                    "2J b\xC2\x9D"
                    "0;t\x07 c\xE2\x80\xAE"
                    "d\n");
  for (const char* locale : {"C.UTF-8", "C"}) {
    Result r = Tavrin("make '" + name + "' -o " + Path("out") + " --title 'T\xC2\x9C' --viewer " + Path("viewer"),
                      ">/dev/null", "LC_ALL=" + std::string(locale));
    EXPECT_EQ(r.code, 1) << locale;
    for (const char* raw : {"\xC2\x9B", "\xC2\x9C", "\xC2\x9D", "\xE2\x80\xAE", "\x07"})
      EXPECT_EQ(r.err.find(raw), std::string::npos) << locale << ": " << r.err;
    for (const char* named : {"U+009B", "U+009C", "U+009D", "U+202E", "U+0007"})
      EXPECT_NE(r.err.find(named), std::string::npos) << locale << ": " << named << " in " << r.err;
  }
}

struct ShownCase {
  const char* name;
  std::string message;
  bool utf8;
  std::string shown;
};

TEST(ShownSafelyTest, NamesWhatATerminalWouldObey) {
  const ShownCase cases[] = {
      {"ascii", "plain 'text' ~", true, "plain 'text' ~"},
      {"printable", "caf\xC3\xA9 \xE2\x99\xAA", true, "caf\xC3\xA9 \xE2\x99\xAA"},
      {"printable-c", "caf\xC3\xA9", false, "cafU+00E9"},
      {"c0", "a\x1B[2Jb\x7F", true, "aU+001B[2JbU+007F"},
      {"c1", "\xC2\x9B\xC2\x80\xC2\x9F\xC2\xA0", true, "U+009BU+0080U+009F\xC2\xA0"},
      {"bidi", "\xE2\x80\xAE\xE2\x81\xA6\xE2\x80\x8B\xEF\xBB\xBF", true, "U+202EU+2066U+200BU+FEFF"},
      {"not-utf8", "\x9B\xFF", true, "\\x9B\\xFF"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(tavrin::ShownSafely(c.message, c.utf8), c.shown) << c.name;
}

}  // namespace
