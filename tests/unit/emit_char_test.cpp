// EmitChar: the bytes each document character becomes on the printer (Epson codes on and
// off) and in an export file (style characters kept and dropped), and PrintError.
#include "print/emit_char.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "document/document_block.h"
#include "host/script/script_host.h"
#include "machine/host_services.h"
#include "navigate/search_state.h"
#include "screen/colors.h"
#include "screen/text_file.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"

namespace {

// Sends characters through EmitChar and SendEscape and compares the bytes that reach the printer
// or a file. Emitted does the work for the table: JobFor turns a Mode into a PrintJob, the job
// decides what PrintOut is bound to, and the result is read only after CloseFile, since file
// output is buffered. All tests share PrintOut and the script host, so each run resets the host
// and sets a document before opening the stream.
enum class Mode { PrinterEpson, PrinterPlain, FileStyles, FilePlain };

// The job's destination and answers for the mode.
PrintJob JobFor(Mode mode) {
  // PrinterPlain leaves all three flags false, which is the case where a style character has
  // nowhere to go and yields no bytes.
  PrintJob job;
  job.ToFile = mode == Mode::FileStyles || mode == Mode::FilePlain;
  job.EpsonCodes = mode == Mode::PrinterEpson;
  job.StyleToFile = mode == Mode::FileStyles;
  return job;
}

// The bytes that the characters become in the mode.
std::string Emitted(Mode mode, const std::string& characters) {
  script::Reset();
  fixture::SetDocument("#T\r");
  PrintJob job = JobFor(mode);
  printfx::ScratchDirectory dir;
  if (job.ToFile) {
    BindFile(PrintOut, "out");
  } else {
    BindPrinter(PrintOut);
  }
  OpenForWrite(PrintOut);
  for (char c : characters) EXPECT_FALSE(EmitChar(job, static_cast<uint8_t>(c)));
  CloseFile(PrintOut);
  EXPECT_EQ(TakeIoError(PrintOut), 0);
  return job.ToFile ? dir.Read("out") : script::PrinterBytes();
}

struct EmitCase {
  std::string character;
  std::string epson, printerPlain, fileStyles, filePlain;
};

const std::string kTab8 = "        ";

class EmitCharTest : public ::testing::TestWithParam<EmitCase> {};

TEST_P(EmitCharTest, TranslatesInEveryMode) {
  const EmitCase& c = GetParam();
  EXPECT_EQ(Emitted(Mode::PrinterEpson, c.character), c.epson);
  EXPECT_EQ(Emitted(Mode::PrinterPlain, c.character), c.printerPlain);
  EXPECT_EQ(Emitted(Mode::FileStyles, c.character), c.fileStyles);
  EXPECT_EQ(Emitted(Mode::FilePlain, c.character), c.filePlain);
}

using std::string;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, EmitCharTest, ::testing::Values(
    //       char               Epson on                 Epson off  file, styles  file, none
    EmitCase{"\r",              "\r\n",                  "\r\n",    "\r\n",       "\r\n"},
    EmitCase{"\t",              kTab8,                   kTab8,     kTab8,        kTab8},
    EmitCase{"\x03",            string("\x1b-\x01", 3),  "",        "\x03",       ""},               // underline on
    EmitCase{string(1, '\x04'), string("\x1b-\x00", 3),  "",        "\x04",       ""},               // underline off
    EmitCase{"\x06",            "\x1b" "E",              "",        "\x06",       ""},               // bold on
    EmitCase{"\x05",            "\x1b" "F",              "",        "\x05",       ""},               // bold off
    EmitCase{"\x10",            "\x1b" "4",              "",        "\x10",       ""},               // italic on
    EmitCase{"\x11",            "\x1b" "5",              "",        "\x11",       ""},               // italic off
    EmitCase{"\x0f",            "\x0f",                  "\x0f",    "\x0f",       "\x0f"},           // link marker
    EmitCase{"\n",              "\n",                    "\n",      "\n",         "\n"},
    EmitCase{"\f",              "\f",                    "\f",      "\f",         "\f"},
    EmitCase{"\x1b",            "\x1b",                  "\x1b",    "\x1b",       "\x1b"},
    EmitCase{string(1, '\0'),   string(1, '\0'),         string(1, '\0'), string(1, '\0'), string(1, '\0')},
    EmitCase{"\xdb",            "\xdb",                  "\xdb",    "\xdb",       "\xdb"},
    EmitCase{"A",               "A",                     "A",       "A",          "A"}),
    [](const auto& info) {
      char name[16];
      std::snprintf(name, sizeof name, "Byte%02X", static_cast<uint8_t>(info.param.character[0]));
      return std::string(name);
    });
// clang-format on

TEST(EmitCharTest, LineFullOfStyleCodesWithoutEpsonCodesIsPlainText) {
  // The tab comes after five visible characters and still gives a full eight blanks: EmitChar does
  // not fill up to a tab stop.
  EXPECT_EQ(Emitted(Mode::PrinterPlain,
                    "\x03u\x04 \x06"
                    "b\x05 \x10i\x11\tend\r"),
            "u b i" + kTab8 + "end\r\n");
}

TEST(SendEscapeTest, WritesEscAndTheSequenceOnlyWithEpsonCodes) {
  for (bool epson : {true, false}) {
    // Reset belongs inside the loop: the first pass prints three bytes, and the second must find
    // none.
    script::Reset();
    fixture::SetDocument("#T\r");
    PrintJob job;
    job.EpsonCodes = epson;
    BindPrinter(PrintOut);
    OpenForWrite(PrintOut);
    SendEscape(job, "x1");
    CloseFile(PrintOut);
    EXPECT_EQ(script::PrinterBytes(), epson ? "\x1bx1" : "") << "Epson codes " << epson;
  }
}

// The character whose write failed answers so, and PrintError shows it after that character;
// the next character is tried afresh.
TEST(EmitCharTest, SetsPrintErrorAfterEveryCharacter) {
  script::Reset();
  fixture::SetDocument("#T\r");
  PrintJob job = JobFor(Mode::FilePlain);
  printfx::ScratchDirectory dir;
  BindFile(PrintOut, "out");
  OpenForWrite(PrintOut);
  for (uint16_t i = 1; i < kFileBufferSize; ++i) {
    ASSERT_FALSE(EmitChar(job, 'a')) << "character " << i;
    ASSERT_EQ(Block().PrintError, 0) << "character " << i;
  }
  script::FailOneFileWrite(kDosDiskWriteError);
  EXPECT_TRUE(EmitChar(job, 'b'));  // fills the buffer: its write fails
  EXPECT_NE(Block().PrintError, 0);
  EXPECT_FALSE(EmitChar(job, 'c'));
  EXPECT_EQ(Block().PrintError, 0);
  CloseFile(PrintOut);
  EXPECT_EQ(TakeIoError(PrintOut), 0);
  EXPECT_EQ(dir.Read("out"), "c");
}

}  // namespace
