/*
 * Runs one randomised viewer session from start to end and reports what it reached and the first
 * thing that failed. RunSession makes the document and sets up the script host, whose key-wait
 * callback has the user model queue keys on demand. Drive then starts the viewer and handles one
 * key at a time, comparing the state and screen after each. A session can end by an exception
 * thrown through Drive, and the phase that Drive last stored tells RunSession whether that end was
 * expected.
 */
#include "tests/fuzz/session/session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "page/render.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "tests/fuzz/session/document_maker.h"
#include "tests/fuzz/session/page_checker.h"
#include "tests/fuzz/session/user_model.h"
#include "viewer/main_loop.h"
#include "viewer/start_up.h"

namespace fuzz {
namespace {

// Gives an empty text when getcwd fails; Leave takes that to mean there is no directory to go back
// to.
std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

bool IsPlain(const DispatchedKey& k, uint8_t code) { return !k.extended && k.code == code && code != ' '; }
bool IsLinkKey(const DispatchedKey& k) {
  if (!k.extended) return k.code >= '1' && k.code <= '9';
  return k.code == 0x81 || (k.code >= 0x58 && k.code <= 0x5A) || (k.code >= 0x7B && k.code <= 0x80);
}

// Runs after HandleKey has returned, so a key whose command ends the program by an exception is
// not counted. The bool fields add 0 or 1.
void Count(SessionReport& report, const DispatchedKey& k, const ViewerState& state) {
  ++report.keysDispatched;
  report.messages += k.messageShown;
  if (state.BottomLine != k.bottomBefore) ++report.pageMoves;
  if (IsPlain(k, 'F') || IsPlain(k, 'R')) {
    report.searchHits += k.searchHit;
    report.searchMisses += k.messageShown;
  }
  if (k.extended && k.code == keys::kF1) ++report.helpShown;
  if (IsLinkKey(k)) {
    report.linksRefused += k.messageShown;
    // A link key that shows no message and leaves the bottom line where it was counts as neither
    // refused nor followed.
    report.linksFollowed += !k.messageShown && state.BottomLine != k.bottomBefore;
  }
  if (IsPlain(k, 'P') && (Block().PrintAllowed || Block().FileAllowed)) ++report.printDialogs;
}

// After Esc: the whole screen blank in the start attribute, the cursor home and visible.
std::string CheckShutDown(const ViewerState& state) {
  const pc::Machine& m = pc::TheMachine();
  for (int r = 0; r < pc::kRows; ++r)
    for (int c = 0; c < pc::kColumns; ++c)
      if (pc::CellChar(m, c, r) != ' ' || pc::CellAttr(m, c, r) != state.SavedAttr)
        return "after Esc, column " + std::to_string(c + 1) + " of row " + std::to_string(r + 1) + " is not blank";
  if (!pc::CursorVisible(m) || m.cursorColumn != 0 || m.cursorRow != 0)
    return "after Esc the cursor is not home and visible";
  return "";
}

// Written by Drive and read in RunSession's handlers and key-wait callback, so it must be set
// before each call that can wait for a key or throw.
enum class Phase { StartUp, MainLoop, Command };

// The program tested the keyboard this often without ever waiting: it busy-waits.
struct BusyWait {};
constexpr long kMaxPollsWithoutWait = 1000000;

// The viewer started as every run starts it, then the main loop's steps one key at a time,
// with the page checked between keys.
void Drive(ViewerState& state, Phase& phase, PageChecker& checker, SessionReport& report, const DocumentPlan& plan) {
  StartViewer(state);
  // A refused parameter has to end StartViewer with ProgramExit, so merely getting here is the
  // failure.
  if (plan.parameterRefused) {
    report.failure = "start-up accepted the refused parameter";
    return;
  }
  ShowPosition(state);
  report.failure = checker.Start(state);
  while (report.failure.empty()) {
    phase = Phase::MainLoop;
    // When the user model queues nothing more, the wait in here ends in ScriptEnded, the normal
    // end of a session.
    KeyCode read = ReadKeyCode();
    DispatchedKey key;
    key.code = DispatchCode(read);
    key.extended = read.ExtendedKey;
    key.bottomBefore = state.BottomLine;
    // The copy has to be taken before HandleKey draws, because AfterKey compares the later screen
    // with it.
    key.before = ReadScreen();
    size_t pauses = script::Pauses().size();
    phase = Phase::Command;
    HandleKey(state, read);
    phase = Phase::MainLoop;
    // Messages are recognised by their pause: if the list held 3 pauses before the command and
    // holds 4 after it, one was shown.
    key.messageShown = script::Pauses().size() > pauses;
    // No direct sign of a hit is read; it is inferred from an accepted edit, a search text that is
    // not empty and no message.
    key.searchHit = (IsPlain(key, 'F') || IsPlain(key, 'R')) && !key.messageShown && Search.SearchText.length > 0 &&
                    state.EditAccepted;
    Count(report, key, state);
    // The position must be redrawn before AfterKey, which checks the command line too.
    ShowPosition(state);
    report.failure = checker.AfterKey(state, key);
  }
}

}  // namespace

WorkDir::WorkDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrin-session-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkdtemp rewrites the X's in place and needs a writable buffer ending in a null character.
  name.push_back('\0');
  if (!mkdtemp(name.data())) abort();
  char resolved[PATH_MAX];
  // Enter compares this path with getcwd, which resolves symbolic links; an unresolved temporary
  // directory would make it abort.
  path_ = realpath(name.data(), resolved) ? resolved : name.data();  // as getcwd names it
}

WorkDir::~WorkDir() {
  for (const auto& [name, size] : Files()) unlink((path_ + "/" + name).c_str());
  rmdir(path_.c_str());
}

void WorkDir::Enter() {
  previous_ = CurrentDirectory();
  // Stops the whole process rather than let a session export into some other directory.
  if (chdir(path_.c_str()) != 0 || CurrentDirectory() != path_) abort();
  for (const auto& [name, size] : Files()) unlink((path_ + "/" + name).c_str());
}

void WorkDir::Leave() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) abort();
}

std::vector<std::pair<std::string, long>> WorkDir::Files() const {
  std::vector<std::pair<std::string, long>> files;
  DIR* dir = opendir(path_.c_str());
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    struct stat info;
    // lstat does not follow symbolic links, so a link is neither listed nor unlinked; only regular
    // files are.
    if (name == "." || name == ".." || lstat((path_ + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    files.emplace_back(name, static_cast<long>(info.st_size));
  }
  closedir(dir);
  return files;
}

std::string SessionReport::Replay() const {
  std::ostringstream out;
  out << "document " << document << "\nkeys (" << keys.size() << "):";
  for (const std::string& k : keys) out << " " << k;
  return out.str();
}

SessionReport RunSession(Choices& choices, const SessionLimits& limits, WorkDir& dir) {
  SessionReport report;
  dir.Enter();
  DocumentPlan plan = MakeDocument(choices);
  report.document = plan.Describe();
  script::Reset(plan.adapter);
  InstallDocument(plan);
  script::SetArguments(plan.arguments);
  script::SetPrinterStatus(plan.printerStatus);
  if (plan.failCode != 0) script::FailFileWrites(plan.failCode, plan.failAfter);

  UserModel user(choices, plan, limits.maxKeys);
  Phase phase = Phase::StartUp;
  long polls = 0;
  // The callbacks hold references to locals of this function, so both are cleared before it
  // returns.
  script::SetOnKeyWait([&] {
    // Each wait restarts the count, so only an unbroken run of polls, the 1,000,001st in a row,
    // throws BusyWait.
    polls = 0;
    if (script::PendingKeys() == 0) user.Supply(phase == Phase::Command);
  });
  script::SetOnPoll([&] {
    if (++polls > kMaxPollsWithoutWait) throw BusyWait{};
  });
  auto state = std::make_unique<ViewerState>();  // on the heap, so that a write past it is seen
  PageChecker checker;
  try {
    Drive(*state, phase, checker, report, plan);
  } catch (const script::ProgramExit& exit) {
    report.exitCode = exit.code;
    // An exit during start-up passes only if the plan expected a refusal and the code is the one
    // for it.
    if (phase == Phase::StartUp) {
      report.refusedParameter = exit.code == kExitRefusedParameter;
      if (!plan.parameterRefused || exit.code != kExitRefusedParameter)
        report.failure = "start-up ended the program with exit code " + std::to_string(exit.code);
    } else if (exit.code != kExitOk) {
      report.failure = "the program ended with exit code " + std::to_string(exit.code);
    } else {
      report.failure = CheckShutDown(*state);
    }
  } catch (const BusyWait&) {
    report.failure =
        "the program tested the keyboard " + std::to_string(kMaxPollsWithoutWait) + " times without waiting for a key";
  } catch (const script::ScriptEnded&) {
    // Running out of keys in the main loop sets no failure and leaves exitCode at -1.
    if (phase == Phase::Command)
      report.failure = "a command still waited for keys after " + std::to_string(UserModel::kMaxEndingKeys) +
                       " answers of Esc and N";
    else if (phase == Phase::StartUp)
      report.failure = "start-up waited for a key";
  }
  script::SetOnKeyWait(nullptr);
  script::SetOnPoll(nullptr);
  report.keys = user.Log();
  report.printerBytes = script::PrinterBytes().size();
  for (const auto& [name, size] : dir.Files()) report.exportedBytes += size;
  dir.Leave();
  return report;
}

}  // namespace fuzz
