// The help box compared cell by cell in both variants on colour and monochrome screens; the
// wait that swallows the closing key and all typed ahead; the page given back exactly.
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/reader_run.h"

namespace {

using reader::Capture;
using reader::Differences;
using reader::PressExtended;
using reader::Screen;

void Put(Screen& s, int column, int row, uint8_t attr, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    s[(row - 1) * 80 + column - 1 + static_cast<int>(i)] = {static_cast<uint8_t>(text[i]), attr};
}

struct HelpVariant {
  const char* name;
  pc::Adapter adapter;
  char flag;   // header flag: 'f' allows files
  bool picks;  // the document has a link in its first 99 lines
};

// The box as it must look over the page `under`.
Screen ExpectedHelp(const Screen& under, const HelpVariant& v) {
  bool color = v.adapter != pc::Adapter::Mda;
  uint8_t box = color ? 0x1F : 0x0F, heading = color ? 0x1E : 0x0E;
  Screen s = under;
  for (int row = 3; row <= 22; ++row) Put(s, 15, row, box, std::string(50, ' '));
  for (int row = 4; row <= 22; ++row) Put(s, 14, row, 0x70, "\xB2");
  Put(s, 14, 23, 0x70, std::string(50, '\xB2'));
  Put(s, 36, 4, heading, "- Help -");
  Put(s, 19, 5, heading, "This program was created with Tavrin v4.4");
  Put(s, 22, 6, heading, "Tavrin: self-contained document readers");
  Put(s, 20, 8, box, std::string("<P>rint : to send text to printer") + (v.flag == 'f' ? " OR file" : ""));
  Put(s, 20, 10, box, "<F>ind  : find text within the document");
  Put(s, 20, 12, box, "<R>epeat: repeat last find operation");
  if (v.picks) {
    Put(s, 20, 14, box, "Alt-0   : move to main menu");
    Put(s, 20, 16, box, "Alt-1 .. Alt-9 : move directly to main");
    Put(s, 37, 17, box, "menu picks");
  } else {
    Put(s, 20, 14, box, "Home    : go to start of document");
    Put(s, 20, 16, box, "End     : go to end of document");
  }
  Put(s, 19, 19, box, "Colors: run program with parameter of 0..18");
  Put(s, 31, 20, box, "for different colors");
  Put(s, 26, 22, heading, "- Press any key to exit help -");
  return s;
}

std::string HelpDocument(const HelpVariant& v) {
  std::string text = std::string(1, v.flag) + "Help test\r";
  for (int i = 1; i <= 60; ++i)
    text += "Line " + std::to_string(i) +
            (v.picks && i == 5 ? " see 3\x0f"
                                 "40"
                               : "") +
            "\r";
  return text;
}

// Records the screen at each wait for a key.
struct Recorder {
  std::vector<Screen> atWait;
  Recorder() {
    script::SetOnKeyWait([this] { atWait.push_back(Capture()); });
  }
};

void PrintTo(const HelpVariant& v, std::ostream* os) { *os << v.name; }

class HelpBoxTest : public ::testing::TestWithParam<HelpVariant> {};

TEST_P(HelpBoxTest, CellByCellThenThePageBack) {
  const HelpVariant& v = GetParam();
  reader::Open(HelpDocument(v), 0, v.adapter);
  Recorder rec;
  PressExtended(keys::kF1);
  reader::Press('x');
  reader::RunToEnd();
  ASSERT_EQ(rec.atWait.size(), 3u);  // F1, the key inside the help, the next key of the loop
  const Screen& before = rec.atWait[0];
  Screen want = ExpectedHelp(before, v);
  EXPECT_EQ(rec.atWait[1], want) << Differences(rec.atWait[1], want);
  EXPECT_EQ(rec.atWait[2], before) << Differences(rec.atWait[2], before);
  EXPECT_EQ(script::State().BottomLine, 23);
}

INSTANTIATE_TEST_SUITE_P(Table, HelpBoxTest,
                         ::testing::Values(HelpVariant{"colour, Home and End", pc::Adapter::Vga, '#', false},
                                           HelpVariant{"colour, menu picks, files", pc::Adapter::Vga, 'f', true},
                                           HelpVariant{"colour adapter without EGA", pc::Adapter::Cga, 'p', true},
                                           HelpVariant{"monochrome, Home and End, files", pc::Adapter::Mda, 'f', false},
                                           HelpVariant{"monochrome, menu picks", pc::Adapter::Mda, '#', true}),
                         tabletest::RowName());

TEST(HelpTest, PrintLineEndsWhereItShould) {
  for (char flag : {'#', 'p', 'f'}) {
    HelpVariant v{"", pc::Adapter::Vga, flag, false};
    reader::Open(HelpDocument(v));
    Recorder rec;
    PressExtended(keys::kF1);
    reader::Press('x');
    reader::RunToEnd();
    ASSERT_GE(rec.atWait.size(), 2u);
    std::string row8;
    for (int col = 1; col <= 80; ++col) row8 += static_cast<char>(rec.atWait[1][7 * 80 + col - 1].ch);
    EXPECT_EQ(row8.substr(19, 33), "<P>rint : to send text to printer") << flag;
    EXPECT_EQ(row8.substr(52, 8), flag == 'f' ? " OR file" : "        ") << flag;
  }
}

// An extended key closes the help without reaching the loop; so do the keys typed after it.
TEST(HelpTest, ClosingKeysAndTypedAheadAreSwallowed) {
  reader::Open(HelpDocument({"", pc::Adapter::Vga, '#', false}));
  Recorder rec;
  PressExtended(keys::kPgDn);  // lines 23 to 45
  PressExtended(keys::kF1);
  PressExtended(keys::kDown);
  script::QueueKey(script::Extended(keys::kPgDn), script::Arrival::OnPoll);
  script::QueueKey(script::Char('F'), script::Arrival::OnPoll);
  script::QueueKey(script::Extended(keys::kEnd), script::Arrival::OnPoll);
  reader::RunToEnd();
  EXPECT_EQ(script::PendingKeys(), 0u);
  EXPECT_EQ(script::State().BottomLine, 45);
  ASSERT_EQ(rec.atWait.size(), 4u) << "PgDn, F1, Down, then the loop";
  EXPECT_EQ(rec.atWait[3], rec.atWait[1]) << Differences(rec.atWait[3], rec.atWait[1]);
  EXPECT_TRUE(reader::Messages().empty()) << "the F typed ahead started no search";
}

TEST(HelpTest, AKeyAlreadyWaitingClosesAtOnce) {
  reader::Open(HelpDocument({"", pc::Adapter::Vga, '#', false}));
  Recorder rec;
  PressExtended(keys::kF1);
  script::QueueKey(script::Char('x'), script::Arrival::OnPoll);
  reader::RunToEnd();
  ASSERT_EQ(rec.atWait.size(), 2u) << "the help never waited";
  EXPECT_EQ(rec.atWait[1], rec.atWait[0]);
  EXPECT_EQ(script::PendingKeys(), 0u);
}

TEST(HelpTest, HighlightOfASearchIsGoneAfterwards) {
  reader::Open(HelpDocument({"", pc::Adapter::Vga, '#', false}));
  Recorder rec;
  reader::Find("Line 3");
  PressExtended(keys::kF1);
  reader::Press(' ');
  reader::RunToEnd();
  EXPECT_EQ(script::AttrAt(1, 4), 0x1B);
  EXPECT_EQ(rec.atWait.back(), rec.atWait.front()) << Differences(rec.atWait.back(), rec.atWait.front());
}

// Between two polls of the key-waiting test the help gives its time slice away, which the
// host turns into a wait for input; a loop that only polled would never reach the wait.
TEST(HelpTest, WaitGivesTheTimeSliceAwayBetweenPolls) {
  reader::Open(HelpDocument({"", pc::Adapter::Vga, '#', false}));
  int pollsSinceWait = 0, most = 0;
  script::SetOnKeyWait([&] { pollsSinceWait = 0; });
  script::SetOnPoll([&] {
    most = std::max(most, ++pollsSinceWait);
    if (pollsSinceWait > 100) throw script::ScriptEnded{};
  });
  PressExtended(keys::kF1);
  reader::Press('x');
  reader::RunToEnd();
  EXPECT_LE(most, 2);
  EXPECT_EQ(script::State().BottomLine, 23);
}

}  // namespace
