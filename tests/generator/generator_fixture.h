// Helpers of the generator tests: viewer files built around the shipped document block,
// documents made from notation, diagnostics as text, runs of the tavrin program.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tavrin/checks.h"
#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/generator.h"

namespace genfix {

// A stand-in viewer file: an ELF program of this machine whose one loaded segment is the whole
// file: its headers and some bytes of "code", the block as the viewer ships it, more bytes.
std::vector<uint8_t> FakeViewer();

// The same as a DOS viewer's .COM: the DOS viewer's start-up code, whose operands place the
// zeroed data just after the file, then the same bytes and block.
std::vector<uint8_t> FakeDosViewer();

// Sets where the start-up code of a FakeDosViewer() puts its zeroed data: from `start` (an
// offset in the segment, the file being loaded at 100h), `size` bytes.
void SetDosData(std::vector<uint8_t>& image, size_t start, size_t size);

// Offset of the block in FakeViewer() and FakeDosViewer().
size_t FakeViewerBlockStart();

// Every diagnostic on one line each, without the file name: "3:7: error: ...".
std::string Messages(const tavrin::Diagnostics& diagnostics);

struct Made {
  std::vector<uint8_t> text;  // header and body; empty when refused
  tavrin::Usage usage;
  std::string messages;  // as Messages() gives them
  bool refused;
};

// Makes the block text of a UTF-8 notation source with the given options.
Made MakeFrom(const std::string& source, const tavrin::BlockOptions& options = {},
              tavrin::Encoding encoding = tavrin::Encoding::Utf8);

// The same with the options of an author's text (--wrap, --literal, --strict).
Made MakeWith(const std::string& source, const tavrin::TextOptions& text, const tavrin::BlockOptions& options = {});

// The body alone (after the header line) of a made text, as a string of bytes.
std::string BodyOf(const Made& made);

// A fresh temporary directory, removed when the tests end.
std::string TempDirectory();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// What a run of the tavrin program gave: its exit code (-1 when it did not exit), its
// standard output and its standard error.
struct Result {
  int code;
  std::string out, err;
};

// Tests that run the tavrin program, with a fresh directory holding a stand-in viewer file
// "viewer".
class TavrinRunTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs tavrin through the shell (so quote what needs it) with its standard error captured;
  // `out` is what its standard output goes to (a shell redirection; captured when empty);
  // `env` comes before the command.
  Result Tavrin(const std::string& args, const std::string& out = "", const std::string& env = "") const;

  std::string dir_;
  std::string captures_;  // standard output and error of the last run
};

}  // namespace genfix
