// Screen cases, one folder each under cases/: `document` (the text, LF for the document's
// CR), optional `keys` (one key name per line), `env` (NAME=VALUE lines), `size` ("rows
// columns") and `expected` (the screen, trailing blanks cut). The reader runs on a terminal
// emulator, gets the keys, and its screen must be the expected one.
#include <dirent.h>

#include <algorithm>
#include <map>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

const std::map<std::string, std::string> kKeyNames = {
    {"Down", keys::kDown}, {"Up", keys::kUp},       {"PgDn", keys::kPgDn}, {"PgUp", keys::kPgUp},
    {"Home", keys::kHome}, {"End", keys::kEnd},     {"Esc", keys::kEsc},   {"F1", keys::kF1},
    {"Left", keys::kLeft}, {"Right", keys::kRight}, {"Space", " "},        {"Enter", "\r"},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(kCasesDir.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ScreenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenCase, ShowsTheExpectedScreen) {
  const std::string dir = kCasesDir + "/" + GetParam() + "/";
  Document doc;
  doc.text = ReadText(dir + "document");
  std::replace(doc.text.begin(), doc.text.end(), '\n', '\r');
  Spawn spawn = SpawnOf(ReaderWith("case-" + GetParam(), doc));
  for (const std::string& line : Lines(ReadText(dir + "env"))) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) spawn.env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  std::istringstream size(ReadText(dir + "size"));
  size >> spawn.rows >> spawn.columns;
  if (spawn.rows <= 0 || spawn.columns <= 0) spawn.rows = 25, spawn.columns = 80;

  PtyTerminal t(spawn);
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText() != std::string(spawn.rows, '\n'); })) << "nothing shown";
  for (const std::string& key : Lines(ReadText(dir + "keys"))) {
    auto named = kKeyNames.find(key);
    ASSERT_NE(named, kKeyNames.end()) << "unknown key name " << key;
    t.Send(named->second);
  }
  std::string expected = ReadText(dir + "expected");
  t.WaitUntil([&] { return ScreenRows(t, spawn.rows) == expected; });
  EXPECT_TRUE(SameScreen(expected, ScreenRows(t, spawn.rows)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenCase, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace e2e
