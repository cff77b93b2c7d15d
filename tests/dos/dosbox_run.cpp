// DOSBox runs for the tests: a generated configuration, a fresh mounted folder, a time limit.
#include "tests/dos/dosbox_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dosbox {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeLimitSeconds = 60;                // a run takes a few seconds even on a busy machine
// The order must stay ascending, since ErrorLevel keeps the last entry whose folder exists. An
// exit code between two entries reads as the lower one: 3 is reported as 2.
constexpr int kErrorLevels[] = {0, 1, 2, 254, 255};  // the exit codes that the tests expect

// A file that cannot be opened gives an empty string, so a run that wrote no SCREENS.BIN or
// RESULT.BIN ends up with no screens and hasResult false.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The character goes first and the scan code second, so that the typist's 16-bit load puts them in
// AL and AH. It reads at most 256 bytes of the file, which is 128 keys.
std::string KeyWords(const std::vector<script::Key>& keys) {
  std::string bytes;
  for (script::Key k : keys) {
    bytes += static_cast<char>(k.character);
    bytes += static_cast<char>(k.scan);
  }
  return bytes;
}

// ERRORLEVEL n is true for exit codes of n and more; each true line makes a folder ELn.
// (Folders, since DOSBox's shell opens a line's redirection before it tests the IF.)
std::string ErrorLevelLines() {
  std::string lines;
  for (int level : kErrorLevels)
    lines += "IF ERRORLEVEL " + std::to_string(level) + " MD EL" + std::to_string(level) + "\n";
  return lines;
}

// Exit code 2 makes EL0, EL1 and EL2, and the loop ends on 2. ERRORLEVEL 0 holds for every exit
// code, so -1 means that not even the first of these lines took effect.
int ErrorLevel(const fs::path& folder) {
  int level = -1;
  for (int n : kErrorLevels)
    if (fs::is_directory(folder / ("EL" + std::to_string(n)))) level = n;
  return level;
}

// The commands must end with a newline, or the closing exit would join their last line. That exit
// comes after the ERRORLEVEL lines so that the folders are made before DOSBox ends.
std::string Configuration(const std::string& machine, const std::string& cycles, const fs::path& folder,
                          const std::string& commands) {
  return "[sdl]\noutput=surface\n"
         "[dosbox]\nmachine=" +
         machine +
         "\nmemsize=4\n"
         "[cpu]\ncore=normal\ncycles=" +
         cycles +
         "\n"
         "[mixer]\nnosound=true\n"
         "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n"
         "[joystick]\njoysticktype=none\n"
         "[autoexec]\nmount c \"" +
         folder.string() + "\"\nc:\n" + commands + "exit\n";
}

// The caller must pass all 17 bytes, as nothing is checked here: 2 for the exit code, 1 adapter, 2
// segment, 1 retrace flag, 2 stack, 1 count and 8 port values.
Result ParseResult(const std::string& b) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
  // Words are stored low byte first: 00 B8 gives B800h. The cast in byte keeps values from 80h up
  // from turning negative.
  auto word = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
  Result r;
  r.exitCode = word(0) == 0xFFFF ? -1 : word(0);
  r.adapterKind = byte(2);
  r.screenSegment = word(3);
  r.retraceWait = byte(5) != 0;
  r.stackUsed = word(6);
  // The count may exceed the eight values that the record has room for; the cap keeps the last
  // index at 16.
  for (int i = 0; i < byte(8) && i < 8; ++i) r.modeControlWrites.push_back(byte(9 + i));
  return r;
}

// Runs the shell command with the environment that DOSBox needs headless; true when it
// ended by itself within the time limit.
bool RunDosBox(const fs::path& folder) {
  std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() +
                        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                        std::to_string(kTimeLimitSeconds) + " '" + DosBoxPath() +
                        "' -conf dosbox.conf -exit </dev/null >dosbox.log 2>&1";
  // On reaching the limit timeout exits with a nonzero code of its own, so a run cut short fails
  // the last test below.
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string DosBoxPath() {
  for (const char* candidate : {"/usr/bin/dosbox", "/usr/games/dosbox"})
    if (access(candidate, X_OK) == 0) return candidate;
  return "";
}

std::vector<Screen> ReadScreens(const std::string& bytes) {
  std::vector<Screen> screens;
  // One record is 4006 bytes. An incomplete one at the end is dropped: 8100 bytes give two screens
  // and 88 ignored bytes.
  constexpr size_t kRecord = 1 + kScreenBytes + kCursorBytes + 1;
  for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    uint8_t blink = static_cast<uint8_t>(bytes[at + kRecord - 1]);
    screens.push_back(Screen{bytes[at], bytes.substr(at + 1, kScreenBytes),
                             bytes.substr(at + 1 + kScreenBytes, kCursorBytes), blink == 0xFF ? -1 : blink});
  }
  return screens;
}

Run RunProgram(const std::string& machine, const std::string& program, const std::string& parameters,
               const std::vector<script::Key>& keys, const std::string& typist, const std::string& cycles) {
  Run run;
  // This must be a writable array, since mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/tavrin-dosbox-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return run;
  fs::path folder = pattern;
  run.folder = folder.string();
  std::string name = fs::path(program).filename().string();
  fs::copy_file(program, folder / name);
  WriteFile(folder / "KEYS.BIN", KeyWords(keys));
  std::string commands;
  // The typist has to be resident before the program starts, so its line comes first.
  if (!typist.empty()) {
    fs::copy_file(typist, folder / "TYPIST.COM");
    commands += "TYPIST.COM\n";
  }
  commands += name + (parameters.empty() ? "" : " " + parameters) + "\n" + ErrorLevelLines();
  WriteFile(folder / "dosbox.conf", Configuration(machine, cycles, folder, commands));
  run.ran = RunDosBox(folder);
  // The files are read even when the run failed or timed out, so whatever was recorded by then
  // still reaches the caller. The folder is left in place.
  run.log = ReadFile(folder / "dosbox.log");
  run.errorLevel = ErrorLevel(folder);
  run.screens = ReadScreens(ReadFile(folder / "SCREENS.BIN"));
  std::string result = ReadFile(folder / "RESULT.BIN");
  run.hasResult = result.size() == 17;
  if (run.hasResult) run.result = ParseResult(result);
  return run;
}

}  // namespace dosbox
