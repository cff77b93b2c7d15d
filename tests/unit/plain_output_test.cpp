// The body as plain text for a standard output that is not a terminal: style characters
// and links dropped, tabs as eight blanks, lines ending with LF, no control character.
#include <gtest/gtest.h>

#include "host/script/script_host.h"
#include "print/print_document.h"
#include "screen/adapter.h"
#include "screen/console.h"
#include "tests/support/document_fixture.h"
#include "viewer/start_up.h"

namespace {

// Runs the start-up steps in order and returns what reached standard output. Reset comes first
// because the output of successive writes adds up, and PrepareDocument has to run on the fresh
// state before the body is written from it.
std::string Plain(const std::string& document) {
  script::Reset();
  fixture::SetDocument(document);
  StartConsole();
  DetectScreen();
  ViewerState& state = script::State();
  state = ViewerState{};
  PrepareDocument(state);
  WriteBodyPlain(state);
  return script::StandardOutputBytes();
}

struct PlainCase {
  const char* name;
  std::string document;
  std::string expected;
};

class PlainOutputTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainOutputTest, WritesTheBody) { EXPECT_EQ(Plain(GetParam().document), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PlainOutputTest, ::testing::Values(
    PlainCase{"LinesEndWithLf", "#Title\rone\rtwo\r", "one\ntwo\n"},
    PlainCase{"NoHeaderLine", "one\r\rthree\r", "one\n\nthree\n"},
    PlainCase{"OnlyHeader", "fTitle\r", ""},
    PlainCase{"StylesDropped", "#T\ra\x03u\x04\x06" "b\x05\x10i\x11z\r", "aubiz\n"},
    PlainCase{"TabIsEightBlanks", "#T\ra\tb\r", "a        b\n"},
    PlainCase{"LinksRemoved", "#T\rsee \x0f" "12here, \x0f\x03" "45there\x04\r", "see here, there\n"},
    PlainCase{"SecondMarkerRemovedToo", "#T\r\x0f" "12\x0f" "34x\r", "x\n"},
    PlainCase{"ControlCharactersAsBlanks", "#T\ra\x1b[2Jb\x07\n\f\x7f" "c\r", "a [2Jb    c\n"},
    PlainCase{"HighBytesKept", "#T\r\xc9\xcd\xbb\r", "\xc9\xcd\xbb\n"},
    PlainCase{"LastLineWithoutLineEnd", "#T\rab\rcd", "ab\ncd\n"},
    PlainCase{"LinkAtTheEnd", "#T\rab \x0f" "12", "ab \n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace

namespace {

// A disk that fills up after 4096 bytes of a 6000-byte body: the failure is the result, and
// nothing is written after the failed write.
TEST(PlainOutputFailureTest, AFailedWriteIsTheResult) {
  script::Reset();
  // 5999 letters and the CR make a body of 6000 characters, and the CR is written as one LF, so
  // the output is also 6000 bytes.
  fixture::SetDocument("#T\r" + std::string(5999, 'x') + "\r");
  StartConsole();
  DetectScreen();
  ViewerState& state = script::State();
  state = ViewerState{};
  PrepareDocument(state);
  script::FailFileWrites(kDosDiskWriteError, 4096);
  EXPECT_EQ(WriteBodyPlain(state), kDosDiskWriteError);
  // Exactly the bytes before the failure arrive. More would mean that writing went on after the
  // error.
  EXPECT_EQ(script::StandardOutputBytes().size(), 4096u);
  // Zero switches the failure off, so the same state can be written again.
  script::FailFileWrites(0);
  EXPECT_EQ(WriteBodyPlain(state), kDosOk);
  // The second call starts again at the beginning of the body and does not resume at byte 4096, so
  // all 6000 bytes are added to the 4096 already there.
  EXPECT_EQ(script::StandardOutputBytes().size(), 4096u + 6000u);
}

}  // namespace
