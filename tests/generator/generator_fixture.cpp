#include "tests/generator/generator_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document_block.h"

namespace genfix {
namespace {

constexpr size_t kCodeBefore = 4096 + 7;  // an odd place, as in a real file
constexpr size_t kCodeAfter = 3000;

}  // namespace

std::vector<uint8_t> FakeViewer() {
  std::vector<uint8_t> image;
  for (size_t i = 0; i < kCodeBefore; ++i) image.push_back(static_cast<uint8_t>(i * 7 + 1));
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&gDocumentBlock);
  image.insert(image.end(), block, block + sizeof(DocumentBlock));
  for (size_t i = 0; i < kCodeAfter; ++i) image.push_back(static_cast<uint8_t>(i * 13 + 2));
  return image;
}

size_t FakeViewerBlockStart() { return kCodeBefore; }

std::string Messages(const tavrin::Diagnostics& diagnostics) {
  std::string out;
  for (const tavrin::Diagnostic& d : diagnostics.List()) {
    std::string line = tavrin::FormatDiagnostic("", d);
    out += line.substr(line.rfind(": ", 0) == 0 ? 2 : 1) + "\n";
  }
  return out;
}

Made MakeFrom(const std::string& source, const tavrin::BlockOptions& options, tavrin::Encoding encoding) {
  tavrin::Diagnostics diagnostics;
  tavrin::MadeText made = tavrin::MakeText(source, encoding, options, diagnostics);
  return {made.text, made.usage, Messages(diagnostics), diagnostics.HasErrors()};
}

Made MakeWith(const std::string& source, const tavrin::TextOptions& text, const tavrin::BlockOptions& options) {
  tavrin::Diagnostics diagnostics;
  tavrin::MadeText made = tavrin::MakeText(source, tavrin::Encoding::Utf8, options, diagnostics, text);
  return {made.text, made.usage, Messages(diagnostics), diagnostics.HasErrors()};
}

std::string BodyOf(const Made& made) {
  std::string text(made.text.begin(), made.text.end());
  size_t cr = text.find('\r');
  return cr == std::string::npos ? "" : text.substr(cr + 1);
}

// Removes the directories of TempDirectory when the tests end.
struct TempDirectories {
  std::vector<std::string> paths;
  ~TempDirectories() {
    for (const std::string& p : paths) std::filesystem::remove_all(p);
  }
};

std::string TempDirectory() {
  static TempDirectories made;
  char pattern[] = "/tmp/tavrin-test-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return "/tmp";
  made.paths.push_back(dir);
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void TavrinRunTest::SetUp() {
  dir_ = TempDirectory();
  captures_ = TempDirectory();
  std::vector<uint8_t> viewer = FakeViewer();
  WriteFile(Path("viewer"), std::string(viewer.begin(), viewer.end()));
}

Result TavrinRunTest::Tavrin(const std::string& args, const std::string& out, const std::string& env) const {
  std::string outFile = captures_ + "/out", err = captures_ + "/err";
  std::string command =
      env + " " + std::string(TAVRIN_PROGRAM) + " " + args + " 2>" + err + " " + (out.empty() ? ">" + outFile : out);
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outFile), ReadFile(err)};
}

}  // namespace genfix
