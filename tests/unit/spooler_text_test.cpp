// The print run as a text job for the spooler's default destination: the printer's codes
// left out, the page's layout kept, the document's letters as UTF-8; and only that job: a
// command of the user's own gets the run's bytes exactly.
#include "host/posix/spooler_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/posix/printer_output.h"
#include "host/script/script_host.h"
#include "machine/host_services.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Converted(const std::vector<std::string>& writes) {
  posix::SpoolerTextState state = posix::SpoolerTextState::Text;
  std::string out;
  for (const std::string& w : writes) out += posix::SpoolerText(state, Bytes(w), w.size());
  return out;
}

struct TextCase {
  const char* name;
  std::vector<std::string> writes;  // the run's bytes, as the writes bring them
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SpoolerTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SpoolerTextTest, LeavesOutTheCodesAndKeepsThePage) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Converted(c.writes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpoolerTextTest,
    ::testing::Values(TextCase{"PageLengthCommand", {"\033CB   1.\r\n"}, "   1.\r\n"},
                      TextCase{"PageLengthOfTen", {"\033C\ntext"}, "text"},
                      TextCase{"UnderlineOnAndOff", {std::string("a\033-\001u\033-\000z", 9)}, "auz"},
                      TextCase{"BoldAndItalic", {"\033Eb\033F \0334i\0335."}, "b i."},
                      TextCase{"ASequenceSplitByTheWrites",
                               {"x\033", "C", "Bnext", "\033", "-", std::string(1, '\0'), "end"},
                               "xnextend"},
                      TextCase{"AnEscapeOfTheDocument", {"a\033xb\033\033Ec"}, "axbc"},
                      TextCase{"LineEndsFormFeedsAndTabs", {"one\r\ntwo\014\t three\n"}, "one\r\ntwo\014\t three\n"},
                      TextCase{"LettersAndPictures",
                               {std::string("Caf\202 \332\304\277 \001 \000.", 13)},
                               "Caf\u00e9 \u250c\u2500\u2510 \u263a  ."}),
    [](const auto& info) { return std::string(info.param.name); });

posix::PrinterTarget Command(const std::string& command, bool textJob) {
  posix::PrinterTarget target;
  target.kind = posix::PrinterKind::Command;
  target.command = command;
  target.textJob = textJob;
  return target;
}

// The same run to a text job and to a command of the user's own, in two writes that split
// a sequence.
TEST(SpoolerJobTest, OnlyTheTextJobLeavesOutTheCodes) {
  printfx::ScratchDirectory dir;
  const std::string run = "\033CB      1.\r\n\033Ebold\033F caf\202\r\n\014next";
  const uint16_t split = 14;  // between the ESC and the E of bold on
  for (bool textJob : {true, false}) {
    SCOPED_TRACE(textJob ? "text job" : "own command");
    posix::PrinterJob job;
    const std::string out = dir.path() + (textJob ? "/text" : "/own");
    ASSERT_EQ(posix::OpenPrinterJob(Command("cat > '" + out + "'", textJob), job), kDosOk);
    ASSERT_EQ(posix::WritePrinterJob(job, Bytes(run), split, posix::PollOnly), kDosOk);
    ASSERT_EQ(
        posix::WritePrinterJob(job, Bytes(run) + split, static_cast<uint16_t>(run.size() - split), posix::PollOnly),
        kDosOk);
    uint16_t code = posix::FinishPrinterJob(job, true, posix::PollOnly);
    while (code == kDosNotReady) code = posix::FinishPrinterJob(job, true, posix::PollOnly);  // cat still runs
    ASSERT_EQ(code, kDosOk);
    EXPECT_EQ(dir.Read(textJob ? "text" : "own"), textJob ? "      1.\r\nbold caf\u00e9\r\n\014next" : run);
  }
}

TEST(SpoolerJobTest, TheSpoolerDefaultIsTheTextJob) {
  const char* kept = std::getenv("TAVRIN_LPT1");
  const std::string was = kept != nullptr ? kept : "";
  unsetenv("TAVRIN_LPT1");
  // The job is titled with the document's title, its glyphs quoted for the shell, so that
  // the queue and a PDF printer's file are named by it rather than "(stdin)".
  script::Reset(pc::Adapter::Vga);
  struct {
    std::string document, command;
  } titles[] = {
      {"fBob's guide \x01\tto \x1b[2J $(date)\rtext\r",
       std::string(posix::kDefaultSpoolerCommand) + " -t 'Bob'\\''s guide \u263a to \u2190[2J $(date)'"},
      {"pPrinted  \rtext\r", std::string(posix::kDefaultSpoolerCommand) + " -t 'Printed'"},
      {"#\rno title\r", posix::kDefaultSpoolerCommand},
      {"no header line\r", posix::kDefaultSpoolerCommand},
  };
  for (const auto& t : titles) {
    fixture::SetDocument(t.document);
    posix::PrinterTarget target = posix::ResolvePrinter();
    if (target.kind == posix::PrinterKind::Device) GTEST_SKIP() << "a printer device is the default here";
    EXPECT_EQ(target.command, t.command) << t.document;
    EXPECT_TRUE(target.textJob);
  }
  setenv("TAVRIN_LPT1", "|lp -d office", 1);
  EXPECT_FALSE(posix::ResolvePrinter().textJob) << "a command of the user's own";
  if (kept != nullptr)
    setenv("TAVRIN_LPT1", was.c_str(), 1);
  else
    unsetenv("TAVRIN_LPT1");
}

}  // namespace
