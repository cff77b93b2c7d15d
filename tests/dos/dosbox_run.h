// Runs a DOS program in DOSBox, headless and bounded in time, on one of its machines, with
// scripted keys, and reads back what the test build recorded: the screens at every wait
// for a key, pause and exit, its result record, and the exit code that DOS saw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/script/script_host.h"

namespace dosbox {

inline constexpr int kScreenBytes = 4000;
inline constexpr int kCursorBytes = 4;  // column, row, end line, start line (0-based)

struct Screen {
  char kind = 0;       // 'K' a wait for a key, 'P' a pause, 'X' the exit
  std::string cells;   // 4000 bytes: character, attribute, row after row
  std::string cursor;  // kCursorBytes, as the BIOS keeps the cursor of page 0
  int blink = -1;      // the VGA's blink bit (1 blinks), -1 without EGA or VGA
};

// As the test build writes RESULT.BIN.
struct Result {
  int exitCode = -1;  // as passed to the exit; -1 when the script ran out first
  int adapterKind = 0;
  int screenSegment = 0;
  bool retraceWait = false;
  int stackUsed = 0;
  std::vector<uint8_t> modeControlWrites;  // values written to port 3D8h
};

struct Run {
  bool ran = false;     // DOSBox started and ended within its time
  std::string log;      // DOSBox's own output, for a failure's message
  int errorLevel = -1;  // the exit code as DOS's batch language sees it (0, 1, 2, 254, 255)
  std::vector<Screen> screens;
  bool hasResult = false;
  Result result;
  std::string folder;  // the mounted folder, drive C:
};

// Where DOSBox is; empty when it is not installed.
std::string DosBoxPath();

// Runs `program` (a file copied into a fresh folder as drive C:) with the parameter text;
// `keys` go to KEYS.BIN; the typist (TYPIST.COM), when given, types them for a program
// that reads its keys from the keyboard. `machine` is hercules, cga, ega or vgaonly; `cycles`
// is DOSBox's CPU setting: "max" runs as fast as the host allows, "fixed 3000" paces a slow
// 386 to real time (for timing).
Run RunProgram(const std::string& machine, const std::string& program, const std::string& parameters,
               const std::vector<script::Key>& keys, const std::string& typist = "", const std::string& cycles = "max");

// Reads a recorded screens file.
std::vector<Screen> ReadScreens(const std::string& bytes);

}  // namespace dosbox
