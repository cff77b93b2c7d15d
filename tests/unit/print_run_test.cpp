// The print run on the printer, compared byte for byte: the page-length command, headers,
// the text lines of each page, form feeds, the end fill; links, Epson codes, the pause
// question and Esc; a printer that is not ready for a while.
#include <gtest/gtest.h>

#include <vector>

#include "document/document_block.h"
#include "host/script/script_host.h"
#include "machine/host_services.h"
#include "print/print_document.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"

namespace {

using printfx::Header;
using printfx::LineEnds;
using printfx::NumberedLines;
using printfx::PageLengthCommand;
using script::Arrival;
using script::Char;

const std::string kPrinterOnly = "pTitle\r";  // P goes straight to the range question

// Runs P with the keys on the document and returns what reached the printer.
std::string Print(const std::string& document, const std::string& keys) {
  script::Reset();
  fixture::SetDocument(document);
  script::QueueText("P" + keys);
  EXPECT_EQ(script::RunProgram(), -1) << "the script ran out in the main loop";
  return script::PrinterBytes();
}

struct StreamCase {
  const char* name;
  std::string document;
  std::string keys;  // after P: range, page length, pause, Epson codes
  std::string expected;
};

class PrinterStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PrinterStreamTest, SendsExactlyTheStream) {
  const StreamCase& c = GetParam();
  EXPECT_EQ(Print(c.document, c.keys), c.expected);
}

const std::string kWord =
    "Go \x0f"
    "12word\r";

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterStreamTest,
    ::testing::Values(
        StreamCase{"HundredLinesAt66", fixture::NumberedLines(100, kPrinterOnly), "W\rNY",
                   PageLengthCommand(66) + Header(1) + NumberedLines(1, 54) + "\f" + Header(2) +
                       NumberedLines(55, 100) + LineEnds(14)},
        StreamCase{"PageLength13", fixture::NumberedLines(3, kPrinterOnly), "W13\rNY",
                   PageLengthCommand(13) + Header(1) + NumberedLines(1, 1) + "\f" + Header(2) +
                       NumberedLines(2, 2) + "\f" + Header(3) + NumberedLines(3, 3) + LineEnds(59)},
        StreamCase{"PageLength100LastPageOf70", fixture::NumberedLines(158, kPrinterOnly), "W100\rNY",
                   PageLengthCommand(100) + Header(1) + NumberedLines(1, 88) + "\f" + Header(2) +
                       NumberedLines(89, 158)},
        StreamCase{"ExactlyFullPageEndsWithoutFormFeed", fixture::NumberedLines(54, kPrinterOnly), "W\rNY",
                   PageLengthCommand(66) + Header(1) + NumberedLines(1, 54) + LineEnds(6)},
        StreamCase{"EmptyRange", kPrinterOnly, "W\rNY", PageLengthCommand(66) + Header(1) + LineEnds(60)},
        StreamCase{"ScreenOnlyOf23Lines", fixture::NumberedLines(40, kPrinterOnly), "SY",
                   PageLengthCommand(66) + Header(1) + NumberedLines(1, 23) + LineEnds(37)},
        StreamCase{"ScreenOnlyOfShortDocument", fixture::NumberedLines(5, kPrinterOnly), "SN",
                   PageLengthCommand(66) + Header(1) + NumberedLines(1, 5) + LineEnds(55)},
        StreamCase{"LinkDigitsAreDropped", kPrinterOnly + kWord, "SY",
                   PageLengthCommand(66) + Header(1) + "Go word\r\n" + LineEnds(59)},
        StreamCase{"StyleCodeAfterMarkerIsSent", kPrinterOnly + "\x0f\x03" "45x\r", "SY",
                   PageLengthCommand(66) + Header(1) + std::string("\x1b-\x01", 3) + "x\r\n" + LineEnds(59)},
        StreamCase{"StyleCodeAfterMarkerWithoutEpsonCodes", kPrinterOnly + "\x0f\x03" "45x\r", "SN",
                   PageLengthCommand(66) + Header(1) + "x\r\n" + LineEnds(59)},
        StreamCase{"SecondMarkerAfterDigitsIsPrinted", kPrinterOnly + "\x0f" "12\x0f" "34\r", "SY",
                   PageLengthCommand(66) + Header(1) + "\x0f" "34\r\n" + LineEnds(59)},
        StreamCase{"EpsonCodesOn", kPrinterOnly + "a\x03u\x04\x06" "b\x05\x10i\x11\tz\r", "SY",
                   PageLengthCommand(66) + Header(1) + "a" + std::string("\x1b-\x01u\x1b-\x00", 7) +
                       "\x1b" "Eb\x1b" "F\x1b" "4i\x1b" "5        z\r\n" + LineEnds(59)},
        StreamCase{"EpsonCodesOff", kPrinterOnly + "a\x03u\x04\x06" "b\x05\x10i\x11\tz\r", "SN",
                   PageLengthCommand(66) + Header(1) + "aubi        z\r\n" + LineEnds(59)},
        StreamCase{"TextWithoutFinalLineEnd", kPrinterOnly + "ab\rcd", "W\rNY",
                   PageLengthCommand(66) + Header(1) + "ab\r\ncd" + LineEnds(59)},
        StreamCase{"LinkAtTheEndOfTheText", kPrinterOnly + "ab\r\x0f" "12", "W\rNY",
                   PageLengthCommand(66) + Header(1) + "ab\r\n" + LineEnds(59)},
        StreamCase{"HeaderOfPage10", fixture::NumberedLines(10, kPrinterOnly), "W13\rNY",
                   [] {
                     std::string s = PageLengthCommand(13);
                     for (int n = 1; n <= 10; ++n) s += Header(n) + NumberedLines(n, n) + (n < 10 ? "\f" : "");
                     return s + LineEnds(59);
                   }()}),
    [](const auto& info) { return std::string(info.param.name); });

// Screen-only from a later page: the range is the lines on rows 2 to 24.
TEST(PrintRunTest, ScreenOnlyPrintsTheLinesShown) {
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, kPrinterOnly));
  script::QueueKey(script::Extended(keys::kPgDn));
  script::QueueText("PSN");
  EXPECT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::PrinterBytes(), PageLengthCommand(66) + Header(1) + NumberedLines(23, 45) + LineEnds(37));
}

// Before the question, everything printed so far has reached the printer; N stops the run
// after the form feed, Y goes on with the banner and the next header.
TEST(PrintRunTest, PauseQuestionAfterEachPage) {
  for (bool goOn : {false, true}) {
    script::Reset();
    fixture::SetDocument(fixture::NumberedLines(60, kPrinterOnly));
    std::string atQuestion, rowAtQuestion, rowAfterYes;
    int waits = 0;
    script::SetOnKeyWait([&] {
      std::string row = script::RowText(25);
      if (row.rfind("Continue with next page ? (Y/N) ", 0) == 0 && atQuestion.empty()) {
        atQuestion = script::PrinterBytes();
        rowAtQuestion = row;
      }
      ++waits;
    });
    script::QueueText("PW\rYY");
    script::QueueKey(Char(keys::kEsc));  // ignored by the question
    script::QueueText(goOn ? "y" : "n");
    EXPECT_EQ(script::RunProgram(), -1);
    std::string firstPage = PageLengthCommand(66) + Header(1) + NumberedLines(1, 54) + "\f";
    EXPECT_EQ(atQuestion, firstPage) << "go on " << goOn;
    std::string expected = goOn ? firstPage + Header(2) + NumberedLines(55, 60) + LineEnds(54) : firstPage;
    EXPECT_EQ(script::PrinterBytes(), expected) << "go on " << goOn;
    EXPECT_EQ(LastPrintJob().PageNumber, 2);
  }
}

// The banner is on row 25 whenever the run polls the keyboard, also after the pause.
TEST(PrintRunTest, BannerShowsDuringTheRun) {
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(60, kPrinterOnly));
  std::vector<std::string> rows;
  std::vector<uint8_t> attrs;
  script::SetOnPoll([&] {
    rows.push_back(script::TextAt(1, 25, 34));
    attrs.push_back(script::AttrAt(1, 25));
  });
  script::QueueText("PW\rYYY");
  EXPECT_EQ(script::RunProgram(), -1);
  ASSERT_EQ(rows.size(), fixture::NumberedLines(60, "").size()) << "one poll per character";
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i], "  PRINTING (press Esc to cancel)  ") << "poll " << i;
    ASSERT_EQ(attrs[i], 0x1E) << "poll " << i;
  }
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ") << "the command line is back after the run";
}

// Esc typed during the run cancels at the next character; other keys are consumed.
TEST(PrintRunTest, EscCancelsAtTheNextCharacter) {
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, kPrinterOnly));
  script::QueueText("PW\rNY");
  for (int i = 0; i < 10; ++i) script::QueueKey(Char('x'), Arrival::OnPoll);
  script::QueueKey(Char(keys::kEsc), Arrival::OnPoll);
  script::QueueKey(Char('z'));
  EXPECT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::PrinterBytes(), PageLengthCommand(66) + Header(1) + "Line 1\r\nLin");
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ");
  EXPECT_EQ(script::PendingKeys(), 0u) << "the key after Esc went to the main loop";
}

// An extended key typed during the run is read whole, yet costs two of the run's tests, as
// its two halves always have: its 0 is thrown away at the first and its scan code judged at
// the next as a character, so Alt-] (scan code 1Bh) cancels there.
struct ExtendedDuringRunCase {
  const char* name;
  std::vector<script::Key> typed;  // on the first key-waiting test of the run
  std::string sent;                // of the text before the run ends
};

class ExtendedDuringRunTest : public ::testing::TestWithParam<ExtendedDuringRunCase> {};

TEST_P(ExtendedDuringRunTest, CountsForTwoEscTests) {
  const ExtendedDuringRunCase& c = GetParam();
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, kPrinterOnly));
  script::QueueText("PW\rNY");
  for (const script::Key& k : c.typed) script::QueueKey(k, Arrival::OnPoll);
  EXPECT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::PrinterBytes(), PageLengthCommand(66) + Header(1) + c.sent);
  EXPECT_EQ(script::LastPrinterClose(), script::PrinterClose::Abandoned);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedDuringRunTest,
    ::testing::Values(
        ExtendedDuringRunCase{"AltCloseBracketCancelsAtItsSecondTest", {script::Extended(keys::kAltCloseBracket)}, "L"},
        ExtendedDuringRunCase{"DownThenEsc", {script::Extended(keys::kDown), Char(keys::kEsc)}, "Li"},
        ExtendedDuringRunCase{"PlainThenAltCloseBracket", {Char('x'), script::Extended(keys::kAltCloseBracket)}, "Li"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan code of an extended key typed at the run's last character is lost with the run's
// other keys: it never reaches the main loop as a plain key (Down's 50h would be P and start
// the dialog again).
TEST(PrintRunTest, AnExtendedKeyAtTheLastCharacterIsLostWithTheRun) {
  script::Reset();
  fixture::SetDocument(kPrinterOnly + "ab");
  int polls = 0;
  script::SetOnPoll([&] {
    if (++polls == 2) script::QueueKey(script::Extended(keys::kDown), Arrival::OnPoll);
  });
  script::QueueText("PW\rNY");
  EXPECT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::PrinterBytes(), PageLengthCommand(66) + Header(1) + "ab" + LineEnds(60));
  EXPECT_EQ(script::LastPrinterClose(), script::PrinterClose::Kept);
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ") << "the command line, not a dialog's question";
  EXPECT_EQ(script::PendingKeys(), 0u);
}

struct EndCase {
  const char* name;
  std::string keys;  // after P
  bool escDuringRun;
  script::PrinterClose close;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunEndTest : public ::testing::TestWithParam<EndCase> {};

// Only a cancelled run is abandoned: a spooler gets no job for it. A stop at a page end hands
// on what was printed.
TEST_P(RunEndTest, ClosesThePrinterAsTheRunEnded) {
  const EndCase& c = GetParam();
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, kPrinterOnly));
  script::QueueText("P" + c.keys);
  if (c.escDuringRun) script::QueueKey(Char(keys::kEsc), Arrival::OnPoll);
  EXPECT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::LastPrinterClose(), c.close);
  EXPECT_TRUE(script::Pauses().empty()) << "no message";
}

INSTANTIATE_TEST_SUITE_P(Table, RunEndTest,
                         ::testing::Values(EndCase{"Completed", "W\rNY", false, script::PrinterClose::Kept},
                                           EndCase{"StoppedAtAPageEnd", "W\rYYN", false, script::PrinterClose::Kept},
                                           EndCase{"Cancelled", "W\rNY", true, script::PrinterClose::Abandoned}),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer that takes nothing for a while answers not ready; the run tries again between its
// Esc tests. What reaches the printer is exactly what a run without the stall sends, whether
// the stall comes mid-run, at the flush before the pause's question, or at the close (a
// spooler's command still running), and the question comes only when all before it is sent.
struct StallCase {
  const char* name;
  std::string document;
  std::string keys;  // after P
  uint32_t writes;   // not-ready answers to writes
  uint32_t closes;   // and to the close
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

// Runs the case, stalled or not; `atQuestion` gets what had reached the printer when the
// first pause question came.
std::string RunStalled(const StallCase& c, bool stall, std::string& atQuestion) {
  script::Reset();
  fixture::SetDocument(c.document);
  atQuestion.clear();
  script::SetOnKeyWait([&] {
    if (atQuestion.empty() && script::RowText(25).rfind("Continue with next page", 0) == 0)
      atQuestion = script::PrinterBytes();
  });
  if (stall) script::StallPrinter(c.writes, c.closes);
  script::QueueText("P" + c.keys);
  EXPECT_EQ(script::RunProgram(), -1);
  return script::PrinterBytes();
}

class StalledPrinterRunTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledPrinterRunTest, SendsTheSameBytesAsWithoutTheStall) {
  const StallCase& c = GetParam();
  std::string questionBefore, questionAfter;
  const std::string full = RunStalled(c, false, questionBefore);
  EXPECT_EQ(RunStalled(c, true, questionAfter), full);
  EXPECT_EQ(questionAfter, questionBefore);
  EXPECT_EQ(script::PrinterNotReadyAnswers(), c.writes + c.closes);
  EXPECT_EQ(script::LastPrinterClose(), script::PrinterClose::Kept);
  EXPECT_TRUE(script::Pauses().empty()) << "no message";
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StalledPrinterRunTest,
    ::testing::Values(StallCase{"OnceMidRun", fixture::NumberedLines(300, kPrinterOnly), "W\rNY", 1, 0},
                      StallCase{"ThreeTimesMidRun", fixture::NumberedLines(300, kPrinterOnly), "W\rNY", 3, 0},
                      StallCase{"BeforeThePauseQuestion", fixture::NumberedLines(3, kPrinterOnly), "W13\rYYYY", 2, 0},
                      StallCase{"AtTheClose", fixture::NumberedLines(300, kPrinterOnly), "W\rNY", 0, 3},
                      StallCase{"MidRunAndAtTheClose", fixture::NumberedLines(300, kPrinterOnly), "W\rNY", 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed while the printer is not ready go to the run's Esc test as at any character: Esc
// cancels (Alt-] too, its scan code judged at the next test), with no message, the run not
// handed on and the Esc not left for the main loop; another key is consumed and the run goes
// on. A cancel at the close is a cancel too, not a printer error.
struct StalledKeyCase {
  const char* name;
  uint32_t writes, closes;
  std::vector<script::Key> typed;  // at the first test after a not-ready answer
  bool cancels;
};

void PrintTo(const StalledKeyCase& c, std::ostream* os) { *os << c.name; }

class StalledKeyTest : public ::testing::TestWithParam<StalledKeyCase> {};

TEST_P(StalledKeyTest, TheRunsEscTestDecides) {
  const StalledKeyCase& c = GetParam();
  const std::string document = fixture::NumberedLines(300, kPrinterOnly);
  const std::string full = Print(document, "W\rNY");
  script::Reset();
  fixture::SetDocument(document);
  script::StallPrinter(c.writes, c.closes);
  bool typed = false;
  script::SetOnPoll([&] {
    if (typed || script::PrinterNotReadyAnswers() == 0) return;
    typed = true;
    script::QueueKeys(c.typed, Arrival::OnPoll);
  });
  script::QueueText("PW\rNY");
  EXPECT_EQ(script::RunProgram(), -1) << "the reader goes on in the main loop";
  ASSERT_TRUE(typed);
  EXPECT_EQ(script::LastPrinterClose(), c.cancels ? script::PrinterClose::Abandoned : script::PrinterClose::Kept);
  if (c.cancels && c.writes > 0) {
    EXPECT_EQ(script::PrinterBytes(), "") << "the printer took nothing";
  } else {
    EXPECT_EQ(script::PrinterBytes(), full);
  }
  EXPECT_TRUE(script::Pauses().empty()) << "no message";
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ");
  EXPECT_EQ(script::PendingKeys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StalledKeyTest,
    ::testing::Values(
        StalledKeyCase{"EscWhileWriting", 1000, 0, {Char(keys::kEsc)}, true},
        StalledKeyCase{"AltCloseBracketWhileWriting", 1000, 0, {script::Extended(keys::kAltCloseBracket)}, true},
        StalledKeyCase{"OtherKeysThenEsc", 1000, 0, {Char('x'), script::Extended(keys::kDown), Char(keys::kEsc)}, true},
        StalledKeyCase{"EscWhileTheCloseWaits", 0, 1000, {Char(keys::kEsc)}, true},
        StalledKeyCase{"AnotherKeyIsConsumed", 3, 0, {Char('x')}, false},
        StalledKeyCase{"AnotherKeyAtTheClose", 0, 3, {Char('x')}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed write does not stop the run: every later byte is still sent, and the run ends with
// the bell and "Printer error" for two seconds, then the command line.
TEST(PrintRunTest, FailedWriteIsReportedAtTheEndAfterTheRest) {
  const std::string document = fixture::NumberedLines(300, kPrinterOnly);
  std::string full = Print(document, "W\rNY");
  ASSERT_GT(full.size(), 1024u);
  script::Reset();
  fixture::SetDocument(document);
  std::vector<std::string> messages;
  script::SetOnPause([&] { messages.push_back(script::TextAt(1, 25, 14)); });
  script::FailPrinterWrites(kDosDiskWriteError, true);
  script::QueueText("PW\rNY");
  EXPECT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(script::PrinterBytes(), full.substr(1024)) << "only the first buffer was lost";
  EXPECT_EQ(messages, std::vector<std::string>{"Printer error "});
  EXPECT_EQ(script::Bells(), 1u);
  EXPECT_EQ(script::Pauses(), std::vector<uint16_t>{2000});
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ");
}

}  // namespace
