// The print dialog: the questions asked for a sequence of keys, in order and exact text,
// and where the command ends (printed, or not, and with which page length).
#include <gtest/gtest.h>

#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "print/print_document.h"
#include "screen/colors.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"

namespace {

using script::Char;
using script::Key;

const std::string kDestination = "Send to <P>rinter or <F>ile ? ";
const std::string kRange = "<S>creen only or <W>hole manuscript ? ";
const std::string kPause = "Pause after each page ? (Y/N) ";
const std::string kEpson = "Send standard Epson printer codes ? (Y/N) ";
const std::string kStyles = "Send special style characters to file ? (Y/N) ";
const std::string kCommandLine = "<command line>";  // row 25 shows the command line again

// The page-length prompt with the offer in its 5-cell field.
std::string PageLength(const std::string& offer) {
  return "Printing page length:  " + offer + std::string(5 - offer.size(), ' ');
}
// The file-name prompt with the name in its 28-cell field.
std::string FileName(const std::string& name) { return "Send to file: " + name + std::string(28 - name.size(), ' '); }

const Key kDownKey = script::Extended(keys::kDown);
const Key kBackspaceKey = Char(keys::kBackspace);

// One question and the keys typed at it. The row shows the question when the program waits
// for the first of the keys.
struct Step {
  std::string prompt;
  std::vector<Key> keys;
};

Step At(std::string prompt, const std::string& typed) { return {std::move(prompt), printfx::Keys(typed)}; }
Step At(std::string prompt, std::vector<Key> keys) { return {std::move(prompt), std::move(keys)}; }

struct DialogCase {
  const char* name;
  char flag;                // header flag of the document: 'f' (printer or file) or 'p'
  std::vector<Step> steps;  // after the P key
  bool printed;             // something reached the printer
  int pageLength;           // PageLength after the command
};

bool ShowsPrompt(const std::string& row, const std::string& prompt) {
  if (prompt == kCommandLine) return row.substr(8, 9) == "<P>rint, ";
  return row.compare(0, prompt.size(), prompt) == 0;
}

class PrintDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(PrintDialogTest, AsksInOrderAndEndsAsExpected) {
  const DialogCase& c = GetParam();
  printfx::ScratchDirectory dir;
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, std::string(1, c.flag) + "Title\r"));
  std::vector<std::string> rows;  // row 25 at each wait for a key
  script::SetOnKeyWait([&] { rows.push_back(script::RowText(25)); });
  script::QueueKey(Char('P'));
  std::vector<size_t> firstKey;  // index of each step's first key
  size_t count = 1;
  for (const Step& step : c.steps) {
    firstKey.push_back(count);
    script::QueueKeys(step.keys);
    count += step.keys.size();
  }
  ASSERT_EQ(script::RunProgram(), -1);
  ASSERT_EQ(rows.size(), count + 1);
  for (size_t s = 0; s < c.steps.size(); ++s)
    EXPECT_TRUE(ShowsPrompt(rows[firstKey[s]], c.steps[s].prompt))
        << "step " << s << ": expected \"" << c.steps[s].prompt << "\"\n  row: \"" << rows[firstKey[s]] << "\"";
  EXPECT_TRUE(ShowsPrompt(rows.back(), kCommandLine)) << rows.back();
  const std::string& bytes = script::PrinterBytes();
  EXPECT_EQ(!bytes.empty(), c.printed);
  if (c.printed) {
    EXPECT_EQ(bytes.substr(0, 3), printfx::PageLengthCommand(c.pageLength));
  }
  EXPECT_EQ(script::State().PageLength, c.pageLength);
  EXPECT_FALSE(dir.Exists("OUTFILE"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintDialogTest,
    ::testing::Values(
        // Esc at each prompt ends the command; at a Y/N question it is ignored.
        DialogCase{"EscAtDestination", 'f', {At(kDestination, "\x1b")}, false, 66},
        DialogCase{"EscAtRange", 'f', {At(kDestination, "P"), At(kRange, "\x1b")}, false, 66},
        DialogCase{
            "EscAtPageLength", 'f', {At(kDestination, "P"), At(kRange, "W"), At(PageLength("66"), "\x1b")}, false, 66},
        DialogCase{"EscAtFileName",
                   'f',
                   {At(kDestination, "F"), At(kRange, "W"), At(kStyles, "Y"), At(FileName("OUTFILE"), "\x1b")},
                   false,
                   66},
        DialogCase{"EscAtYesNoIsIgnored",
                   'f',
                   {At(kDestination, "P"), At(kRange, "W"), At(PageLength("66"), "\r"), At(kPause, "\x1b"),
                    At(kPause, "N"), At(kEpson, "\x1b"), At(kEpson, "Y")},
                   true,
                   66},
        // Answers in lower case; other keys are ignored and the question stays.
        DialogCase{"LowerCaseAnswers",
                   'f',
                   {At(kDestination, "x"), At(kDestination, "p"), At(kRange, "q"), At(kRange, "w"),
                    At(PageLength("66"), "\r"), At(kPause, "a"), At(kPause, "n"), At(kEpson, "y")},
                   true,
                   66},
        DialogCase{"DownCountsAsP", 'f', {At(kDestination, {kDownKey}), At(kRange, "s"), At(kEpson, "y")}, true, 66},
        DialogCase{"ScreenOnlyAsksOnlyEpson", 'f', {At(kDestination, "P"), At(kRange, "S"), At(kEpson, "N")}, true, 66},
        DialogCase{"PrinterOnlyDocumentHasNoDestination",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "\r"), At(kPause, "N"), At(kEpson, "N")},
                   true,
                   66},
        DialogCase{"PrinterOnlyDocumentTakesNoF", 'p', {At(kRange, "f"), At(kRange, "S"), At(kEpson, "N")}, true, 66},
        // Page lengths: 13 to 199 accepted; others offered again, 66 after text that is no number.
        DialogCase{"PageLength13",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "13\r"), At(kPause, "N"), At(kEpson, "N")},
                   true,
                   13},
        DialogCase{"PageLength199",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "199\r"), At(kPause, "N"), At(kEpson, "N")},
                   true,
                   199},
        DialogCase{"PageLength12Refused",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "12\r"), At(PageLength("12"), "\x1b")},
                   false,
                   66},
        DialogCase{"PageLength200Refused",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "200\r"), At(PageLength("200"), "\x1b")},
                   false,
                   66},
        DialogCase{"NegativeRefusedThenAccepted",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "-5\r"), At(PageLength("-5"), "20\r"), At(kPause, "N"),
                    At(kEpson, "N")},
                   true,
                   20},
        DialogCase{"TextOffers66",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "12\r"), At(PageLength("12"), "abc\r"),
                    At(PageLength("66"), "\x1b")},
                   false,
                   66},
        DialogCase{"EmptyFieldOffers66",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "12\r"),
                    At(PageLength("12"), {kBackspaceKey, kBackspaceKey, Char('\r')}), At(PageLength("66"), "\x1b")},
                   false,
                   66},
        DialogCase{"HexadecimalIsANumber",
                   'p',
                   {At(kRange, "W"), At(PageLength("66"), "12\r"), At(PageLength("12"), "$42\r"), At(kPause, "N"),
                    At(kEpson, "N")},
                   true,
                   66},
        // The page length carries over; Esc after a refused value keeps the old one, which the
        // next screen-only print sends; the file name starts as OUTFILE at every command.
        DialogCase{"PageLengthCarriesOver",
                   'f',
                   {At(kDestination, "P"), At(kRange, "W"), At(PageLength("66"), "40\r"), At(kPause, "N"),
                    At(kEpson, "N"), At(kCommandLine, "P"), At(kDestination, "P"), At(kRange, "W"),
                    At(PageLength("40"), "12\r"), At(PageLength("12"), "\x1b"), At(kCommandLine, "P"),
                    At(kDestination, "P"), At(kRange, "S"), At(kEpson, "N")},
                   true,
                   40},
        DialogCase{"FileNameOfferedAsOutfileEachTime",
                   'f',
                   {At(kDestination, "F"), At(kRange, "W"), At(kStyles, "N"), At(FileName("OUTFILE"), "other\r"),
                    At(kCommandLine, "P"), At(kDestination, "F"), At(kRange, "W"), At(kStyles, "N"),
                    At(FileName("OUTFILE"), "\x1b")},
                   false,
                   66}),
    [](const auto& info) { return std::string(info.param.name); });

// Prompts are yellow on blue and change only the cells of their text.
TEST(PrintDialogTest, PromptKeepsTheRestOfTheCommandLine) {
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, "fTitle\r"));
  std::string row;
  std::vector<uint8_t> attrs;
  script::SetOnKeyWait([&] {
    if (script::PendingKeys() != 1) return;
    row = script::RowText(25);
    for (int col = 1; col <= 80; ++col) attrs.push_back(script::AttrAt(col, 25));
  });
  script::QueueText("P");
  script::QueueKey(Char(keys::kEsc));
  ASSERT_EQ(script::RunProgram(), -1);
  ASSERT_EQ(attrs.size(), 80u);
  EXPECT_EQ(row.substr(0, 30), kDestination);
  EXPECT_EQ(row.substr(30, 10), "eat, F1: H") << "the command line beside the prompt";
  for (int col = 1; col <= 30; ++col) EXPECT_EQ(attrs[col - 1], 0x1E) << "column " << col;
  EXPECT_EQ(attrs[30], Colors.StatusColor);
}

// Ready exactly when status AND B8h = 90h.
TEST(PrinterReadyTest, ReadsTheStatusOfTheFirstPort) {
  struct Row {
    uint8_t status;
    bool ready;
  };
  const Row rows[] = {
      {0x90, true},  {0xD0, true},  {0x97, true},  // acknowledge and the low bits do not count
      {0x10, false},                               // busy
      {0x80, false},                               // not selected
      {0xB0, false},                               // out of paper
      {0x98, false},                               // I/O error
      {0x00, false}, {0xFF, false},
  };
  for (const Row& r : rows) {
    script::Reset();
    script::SetPrinterStatus(r.status);
    EXPECT_EQ(PrinterReady(), r.ready) << "status " << int(r.status);
  }
}

TEST(PrintDialogTest, PrinterNotReadyAsksNothingMore) {
  script::Reset();
  fixture::SetDocument(fixture::NumberedLines(100, "fTitle\r"));
  script::SetPrinterStatus(0x18);
  std::vector<std::string> messages;
  script::SetOnPause([&] { messages.push_back(script::TextAt(1, 25, 24)); });
  script::QueueText("PPW");
  ASSERT_EQ(script::RunProgram(), -1);
  EXPECT_EQ(messages, std::vector<std::string>{"   PRINTER NOT READY    "});
  EXPECT_EQ(script::AttrAt(1, 25), Colors.StatusColor) << "the command line is back";
  EXPECT_EQ(script::Bells(), 1u);
  EXPECT_EQ(script::PrinterBytes(), "");
}

}  // namespace
