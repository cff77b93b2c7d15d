// Export to a file: the file stream with style characters kept and dropped, the existence
// question, a name that cannot be created, write errors during the run and at its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/script/script_host.h"
#include "machine/host_services.h"
#include "print/print_document.h"
#include "tests/support/document_fixture.h"
#include "tests/support/print_streams.h"

namespace {

using printfx::NumberedLines;

const std::string kFileHeader = "fTitle\r";
const std::string kTab8 = "        ";

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    script::SetOnPause([this] { messages_.push_back(script::RowText(25)); });
  }

  // Runs the program on the document with P and the keys, to the end of the script.
  void Run(const std::string& document, const std::string& keys) {
    fixture::SetDocument(document);
    script::QueueText("P" + keys);
    ASSERT_EQ(script::RunProgram(), -1);
  }

  // The messages shown, each followed by its blank.
  void ExpectMessages(const std::vector<std::string>& expected) {
    ASSERT_EQ(messages_.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(messages_[i].substr(0, expected[i].size() + 1), expected[i] + " ");
  }

  printfx::ScratchDirectory dir_;
  std::vector<std::string> messages_;  // row 25 at each pause
};

const std::string kStyled = kFileHeader +
                            "a\x03u\x04\tb\r"
                            "\x0f"
                            "12link\r"
                            "\x0f\x06"
                            "7x\x05\r";

TEST_F(ExportTest, KeepsStyleCharacters) {
  Run(kStyled, "FWYout.txt\r");
  EXPECT_EQ(dir_.Read("out.txt"), "a\x03u\x04" + kTab8 + "b\r\nlink\r\n\x06x\x05\r\n");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ExportTest, DropsStyleCharacters) {
  Run(kStyled, "FWnout.txt\r");
  EXPECT_EQ(dir_.Read("out.txt"), "au" + kTab8 + "b\r\nlink\r\nx\r\n");
}

TEST_F(ExportTest, ScreenOnlyExportsTheLinesShown) {
  Run(fixture::NumberedLines(100, kFileHeader), "FSNout.txt\r");
  EXPECT_EQ(dir_.Read("out.txt"), NumberedLines(1, 23));
}

// No page furniture in a file, and no pause even after a printer run that paused.
TEST_F(ExportTest, HasNoPagesAndNeverPauses) {
  int questions = 0;
  std::vector<std::string> banners;
  script::SetOnKeyWait([&] { questions += script::RowText(25).rfind("Continue", 0) == 0; });
  script::SetOnPoll([&] { banners.push_back(script::TextAt(1, 25, 18)); });
  Run(fixture::NumberedLines(120, kFileHeader), "PW\rYNYYPFWNout.txt\r");
  EXPECT_EQ(questions, 2) << "only the printer run pauses";
  EXPECT_EQ(dir_.Read("out.txt"), NumberedLines(1, 120));
  EXPECT_EQ(LastPrintJob().PageNumber, 3) << "pages are still counted";
  ASSERT_FALSE(banners.empty());
  EXPECT_EQ(banners.back(), "  SENDING TO FILE ");
}

struct ExistingCase {
  const char* name;
  std::string answer;
  bool unreadable;
  bool replaced;
};

class ExistingFileTest : public ExportTest, public ::testing::WithParamInterface<ExistingCase> {};

// Asked whenever the name exists, whatever its permissions; N leaves it untouched.
TEST_P(ExistingFileTest, AsksBeforeEmptying) {
  const ExistingCase& c = GetParam();
  dir_.Write("old.txt", "keep me");
  if (c.unreadable) chmod("old.txt", 0200);
  std::string question;
  script::SetOnKeyWait([&] {
    std::string row = script::RowText(25);
    if (row.rfind("File already", 0) == 0) question = row.substr(0, 40);
  });
  Run(fixture::NumberedLines(2, kFileHeader), "FWNold.txt\r" + c.answer);
  EXPECT_EQ(question, "File already exists.  Overwrite ? (Y/N) ");
  chmod("old.txt", 0600);
  EXPECT_EQ(dir_.Read("old.txt"), c.replaced ? NumberedLines(1, 2) : "keep me");
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingFileTest,
                         ::testing::Values(ExistingCase{"No", "N", false, false}, ExistingCase{"Yes", "y", false, true},
                                           ExistingCase{"UnreadableNo", "n", true, false},
                                           ExistingCase{"UnreadableYes", "Y", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, NameInMissingDirectoryIsNotFound) {
  Run(fixture::NumberedLines(2, kFileHeader), "FWNnodir/out.txt\r");
  ExpectMessages({"File not found"});
  EXPECT_EQ(script::Bells(), 0u);
  EXPECT_FALSE(dir_.Exists("nodir"));
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ");
}

// An emptied name field names no file: not found, as for a missing folder, and nothing made.
TEST_F(ExportTest, EmptyNameIsNotFound) {
  Run(fixture::NumberedLines(2, kFileHeader), "FWN\b\b\b\b\b\b\b\r");
  ExpectMessages({"File not found"});
  EXPECT_EQ(script::Bells(), 0u);
  EXPECT_TRUE(dir_.Names().empty());
  EXPECT_EQ(script::TextAt(9, 25, 9), "<P>rint, ");
}

// A full device stops the run at the first failed write, with a bell and the message.
TEST_F(ExportTest, FullDeviceStopsTheRun) {
  Run(fixture::NumberedLines(400, kFileHeader), "FWN/dev/full\rY");
  ExpectMessages({"Out of disk space"});
  EXPECT_EQ(script::Bells(), 1u);
  EXPECT_LT(LastPrintJob().LinesOnPage, 200) << "stopped at the first flush, not at the end";
}

// The last buffered bytes failing at the end of the run is a failure too.
TEST_F(ExportTest, FailedFinalFlushIsReported) {
  Run(fixture::NumberedLines(3, kFileHeader), "FWN/dev/full\rY");
  ExpectMessages({"Out of disk space"});
  EXPECT_EQ(script::Bells(), 1u);
}

struct FailedExportCase {
  const char* name;
  bool existing;     // out.txt holds an older text
  size_t goodBytes;  // bytes that reach the disk before it is full
};

void PrintTo(const FailedExportCase& c, std::ostream* os) { *os << c.name; }

class FailedExportTest : public ExportTest, public ::testing::WithParamInterface<FailedExportCase> {};

// A full disk loses nothing: an older file stays whole, a new name is not left half written,
// and no temporary file stays behind.
TEST_P(FailedExportTest, LeavesTheOldFileWholeAndNoPartOfTheNew) {
  const FailedExportCase& c = GetParam();
  if (c.existing) dir_.Write("out.txt", "the older text");
  script::FailFileWrites(kDosDiskWriteError, c.goodBytes);
  Run(fixture::NumberedLines(400, kFileHeader), std::string("FWNout.txt\r") + (c.existing ? "Y" : ""));
  ExpectMessages({"Out of disk space"});
  EXPECT_EQ(script::Bells(), 1u);
  EXPECT_EQ(dir_.Names(), c.existing ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{});
  if (c.existing) {
    EXPECT_EQ(dir_.Read("out.txt"), "the older text");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedExportTest,
                         ::testing::Values(FailedExportCase{"NewAtFirstWrite", false, 0},
                                           FailedExportCase{"NewAfter2000", false, 2000},
                                           FailedExportCase{"OverOldAfter2000", true, 2000},
                                           FailedExportCase{"OverOldAtTheLastFlush", true, 3500}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a finished export replaces keeps its permission bits, and a symlink stays a symlink:
// its target gets the new text.
TEST_F(ExportTest, ReplacesThroughASymlinkAndKeepsTheModeBits) {
  dir_.Write("real.txt", "old");
  chmod("real.txt", 0640);
  ASSERT_EQ(symlink("real.txt", "link.txt"), 0);
  Run(fixture::NumberedLines(3, kFileHeader), "FWNlink.txt\rY");
  EXPECT_TRUE(messages_.empty());
  struct stat link, real;
  ASSERT_EQ(lstat("link.txt", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat("real.txt", &real), 0);
  EXPECT_EQ(real.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.Read("real.txt"), NumberedLines(1, 3));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

// Esc during an export keeps what was written, in place of the older file.
TEST_F(ExportTest, CancelledExportKeepsWhatWasWritten) {
  dir_.Write("out.txt", "the older text");
  fixture::SetDocument(fixture::NumberedLines(400, kFileHeader));
  script::QueueText("PFWNout.txt\rY");
  for (int i = 0; i < 2000; ++i) script::QueueKey(script::Char('x'), script::Arrival::OnPoll);
  script::QueueKey(script::Char(keys::kEsc), script::Arrival::OnPoll);
  ASSERT_EQ(script::RunProgram(), -1);
  std::string kept = dir_.Read("out.txt");
  EXPECT_EQ(kept, NumberedLines(1, 400).substr(0, kept.size()));
  EXPECT_GE(kept.size(), 1024u) << "at least the flushed part";
  EXPECT_LT(kept.size(), NumberedLines(1, 400).size());
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"out.txt"});
}

// A write that fails while a style code after a link marker fills the buffer loses the
// buffer: the export must not end as a success.
TEST_F(ExportTest, FailureOnStyleCodeAfterLinkIsReported) {
  std::string body;
  for (int i = 0; i < 12; ++i) body += std::string(78, 'a') + "\r";  // 80 bytes each in the file
  body += std::string(63, 'a') +
          "\x0f\x03"
          "12rest\r";  // the style code is byte 1024
  script::FailOneFileWrite(kDosDiskWriteError);
  Run(kFileHeader + body, "FWYout.txt\r");
  ExpectMessages({"Out of disk space"});
  EXPECT_EQ(dir_.Read("out.txt"), "");
}

// A document of the full 20000 characters whose text ends inside a link: nothing past the
// range is read or written.
TEST_F(ExportTest, FullDocumentEndingInLink) {
  std::string body;
  while (body.size() + 80 <= 20000 - kFileHeader.size() - 3) body += std::string(79, 'x') + "\r";
  body += std::string(20000 - kFileHeader.size() - body.size() - 3, 'y');
  body +=
      "\x0f"
      "12";
  ASSERT_EQ(kFileHeader.size() + body.size(), 20000u);
  Run(kFileHeader + body, "FWNout.txt\r");
  std::string file = dir_.Read("out.txt");
  EXPECT_EQ(file.substr(file.size() - 2), "yy");
  EXPECT_EQ(file.size(), body.size() - 3 + std::count(body.begin(), body.end(), '\r'));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
