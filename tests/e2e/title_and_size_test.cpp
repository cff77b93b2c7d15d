// The reader on a terminal of 24 rows: screen rows 2 to 25 with the title bar's text as the
// terminal's own title, set on entry and cleared on every way out; live switches between
// 24, 25 and fewer rows; the notice wrapped to a narrow window, and Esc leaving from it.
#include <csignal>

#include "tests/e2e/reader_fixture.h"

namespace e2e {
namespace {

// The block's body 1Bh and status 8Ah on xterm-256color.
constexpr int kBodyFg = kIndex256[0xB], kBodyBg = kIndex256[1], kStatusFg = kIndex256[0xA], kStatusBg = kIndex256[8];

std::string Numbered40() { return ReaderWith("title40", Document{NumberedDocument(40)}); }

// The title the user's window shows before the reader starts.
const char kUsersTitle[] = "user@host: ~/docs";

Spawn On24Rows(const std::string& program, const std::string& term = "xterm-256color") {
  Spawn s = SpawnOf(program, term);
  s.rows = 24;
  s.title = kUsersTitle;
  return s;
}

// The screen of the same reader and keys on 25 rows, its rows 2 to 25.
std::string LowerRowsOn25(const std::string& program, const std::string& keys, const std::string& marker) {
  PtyTerminal t(SpawnOf(program));
  EXPECT_TRUE(t.WaitForRow(25, " More.."));
  t.Send(keys);
  EXPECT_TRUE(t.WaitForText(marker));
  std::string all = ScreenRows(t, 25);
  return all.substr(all.find('\n') + 1);
}

TEST(TwentyFourRowsTest, ShowsRowsTwoToTwentyFiveAndTheTitleAsTheTerminalsTitle) {
  PtyTerminal t(On24Rows(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  EXPECT_EQ(t.RowText(1).substr(0, 6), "Line 1");
  EXPECT_EQ(t.RowText(23).substr(0, 7), "Line 23");
  EXPECT_EQ(t.Title(), "Test document");
  for (int row = 1; row <= 23; ++row) EXPECT_TRUE(RowLooks(t, row, 1, 80, Look{kBodyFg, kBodyBg}));
  EXPECT_TRUE(RowLooks(t, 24, 1, 80, Look{kStatusFg, kStatusBg}));

  size_t mark = t.BytesWritten();
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(23, "Line 24"));
  // 256-colour indexes: four colour changes of five bytes more than the 16 colours' 60.
  EXPECT_LT(t.BytesWritten() - mark, 80u) << "one terminal scroll and one new row, not a repaint";
  EXPECT_EQ(t.RowText(1).substr(0, 6), "Line 2");
  EXPECT_TRUE(RowLooks(t, 23, 1, 80, Look{kBodyFg, kBodyBg}));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.Title(), kUsersTitle) << "the user's title is back on the way out";
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.ModesRestored());

  Spawn own = On24Rows(Numbered40());
  own.env["TAVRIN_PALETTE"] = "terminal";
  PtyTerminal sixteen(own);
  ASSERT_TRUE(sixteen.WaitForRow(24, " More.."));
  mark = sixteen.BytesWritten();
  sixteen.Send(keys::kDown);
  ASSERT_TRUE(sixteen.WaitForRow(23, "Line 24"));
  EXPECT_LT(sixteen.BytesWritten() - mark, 60u) << "in the terminal's 16 colours";
}

// The help box, a prompt and a message land on the same screen rows, one row higher.
struct SameRowsCase {
  const char* name;
  std::string keys;
  const char* marker;  // text that shows the step is drawn
};

void PrintTo(const SameRowsCase& c, std::ostream* os) { *os << c.name; }

class SameRowsTest : public ::testing::TestWithParam<SameRowsCase> {};

TEST_P(SameRowsTest, AsOnTwentyFiveRowsOneRowHigher) {
  const SameRowsCase& c = GetParam();
  std::string program = Numbered40();
  std::string expected = LowerRowsOn25(program, c.keys, c.marker);
  PtyTerminal t(On24Rows(program));
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  t.Send(c.keys);
  t.WaitUntil([&] { return ScreenRows(t, 24) == expected; });
  EXPECT_TRUE(SameScreen(expected, ScreenRows(t, 24)));
}

INSTANTIATE_TEST_SUITE_P(Steps, SameRowsTest,
                         ::testing::Values(SameRowsCase{"HelpBox", keys::kF1, "- Help -"},
                                           SameRowsCase{"FindPrompt", "f", "Find:"},
                                           SameRowsCase{"FoundLine", "fline 30\r", "Line 30"},
                                           SameRowsCase{"LastPage", keys::kEnd, "Line 40"}),
                         [](const ::testing::TestParamInfo<SameRowsCase>& info) { return info.param.name; });

// Terminal types and how each shows the title: xterm's title sequence in its title stack
// (its entry's XT flag, tmux's types, any type inside tmux), the built-in description of a
// type without an entry, and none at all: a status line from terminfo (tsl and fsl, screen's)
// cannot give the user's title back, so it is left alone.
struct TitleCase {
  const char* name;
  const char* term;
  bool showsTitle;
  const char* tmux = nullptr;  // TMUX, as tmux sets it for the programs in its panes
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleWayTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleWayTest, TitleWhereTheTerminalTakesOne) {
  const TitleCase& c = GetParam();
  Spawn s = On24Rows(Numbered40(), c.term);
  if (c.tmux != nullptr) s.env["TMUX"] = c.tmux;
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  EXPECT_EQ(t.RowText(1).substr(0, 6), "Line 1");
  EXPECT_EQ(t.Title(), c.showsTitle ? "Test document" : kUsersTitle);
  if (!c.showsTitle) {
    EXPECT_EQ(t.TitlesSet(), 0);
  }
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.Title(), kUsersTitle);
  if (!c.showsTitle) {
    EXPECT_EQ(t.TitlesSet(), 0) << "not even on the way out";
  }
  EXPECT_TRUE(t.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Types, TitleWayTest,
                         ::testing::Values(TitleCase{"Xterm", "xterm-256color", true},
                                           TitleCase{"Tmux", "tmux-256color", true},
                                           TitleCase{"ScreenTypeInTmux", "screen", true, "/tmp/tmux-1000/default,1,0"},
                                           TitleCase{"StatusLine", "screen", false},
                                           TitleCase{"BuiltIn", "no-such-terminal", true},
                                           TitleCase{"LinuxConsole", "linux", false}),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// Every way out gives back the user's title.
struct WayOut {
  const char* name;
  std::function<void(PtyTerminal&)> take;
  int exitCode;
};

void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

class TitleWayOutTest : public ::testing::TestWithParam<WayOut> {};

TEST_P(TitleWayOutTest, GivesTheUsersTitleBack) {
  PtyTerminal t(On24Rows(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  ASSERT_EQ(t.Title(), "Test document");
  GetParam().take(t);
  EXPECT_EQ(t.WaitExit(), GetParam().exitCode);
  EXPECT_EQ(t.Title(), kUsersTitle);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Ways, TitleWayOutTest,
                         ::testing::Values(WayOut{"Esc", [](PtyTerminal& t) { t.Send(keys::kEsc); }, 0},
                                           WayOut{"CtrlC", [](PtyTerminal& t) { t.Send(keys::kCtrlC); }, 255},
                                           WayOut{"Term", [](PtyTerminal& t) { t.Signal(SIGTERM); }, 128 + SIGTERM},
                                           WayOut{"HangUpSignal", [](PtyTerminal& t) { t.Signal(SIGHUP); },
                                                  128 + SIGHUP}),
                         [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

TEST(TwentyFourRowsTest, SuspendGivesTheTitleBackAndResumeSetsItAgain) {
  PtyTerminal t(On24Rows(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  int before = t.TitlesSet();
  // In a session of its own the stop is discarded: the reader leaves and comes straight back.
  t.Send(keys::kCtrlZ);
  ASSERT_TRUE(t.WaitUntil([&] { return t.TitlesSet() >= before + 2 && t.Title() == "Test document"; }));
  EXPECT_EQ(t.RowText(1).substr(0, 6), "Line 1");
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.Title(), kUsersTitle);
}

TEST(TwentyFourRowsTest, ARefusedParameterSetsNoTitle) {
  Spawn s = On24Rows(Numbered40());
  s.args = {"19"};
  PtyTerminal t(s);
  EXPECT_EQ(t.WaitExit(), 2);
  EXPECT_EQ(t.TitlesSet(), 0);
  EXPECT_NE(t.ScreenText().find("Valid colours 0..18"), std::string::npos) << t.ScreenText();
}

// A header that holds terminal controls reaches the title as glyphs only.
TEST(TwentyFourRowsTest, TheTitleCarriesNoControlOfTheDocument) {
  std::string header =
      "A\x1b]0;evil\x07\x9c\x1b[2J\x9b"
      "B";
  PtyTerminal t(On24Rows(ReaderWith("title-controls", Document{NumberedDocument(30, header)})));
  ASSERT_TRUE(t.WaitForRow(24, " More.."));
  EXPECT_EQ(t.Title(), "A\u2190]0;evil\u2022\u00a3\u2190[2J\u00a2B");
  std::string out = t.Output();
  for (size_t at = out.find("\x1b]"); at != std::string::npos; at = out.find("\x1b]", at + 1)) {
    size_t end = out.find('\x07', at);
    ASSERT_NE(end, std::string::npos);
    for (size_t i = at + 2; i < end; ++i)
      EXPECT_GE(static_cast<unsigned char>(out[i]), 0x20) << "control byte inside the title sequence";
  }
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TwentyFourRowsTest, ResizingSwitchesLive) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  EXPECT_EQ(t.TitlesSet(), 0) << "25 rows show the title bar itself";
  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitForRow(1, "Line 1"));
  EXPECT_EQ(t.Title(), "Test document");
  t.Send(keys::kDown);
  ASSERT_TRUE(t.WaitForRow(23, "Line 24"));
  t.Resize(30, 90);  // centred: from row 3 and column 6
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(3).substr(5, 13) == "Test document"; })) << t.ScreenText();
  EXPECT_EQ(t.RowText(4).substr(5, 6), "Line 2");
  EXPECT_EQ(t.Title(), "") << "the title bar is back on the screen";
  t.Resize(24, 100);  // rows 2 to 25, centred across: from column 11
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(1).substr(10, 6) == "Line 2"; })) << t.ScreenText();
  EXPECT_EQ(t.Title(), "Test document");
  EXPECT_TRUE(RowLooks(t, 1, 91, 100, Look{kDefaultColor, kIndex256[0]}, false)) << "black beside the screen";
  EXPECT_TRUE(RowLooks(t, 24, 1, 10, Look{kDefaultColor, kIndex256[0]}, false));
  EXPECT_TRUE(RowLooks(t, 1, 11, 90, Look{kBodyFg, kBodyBg}));
  t.Resize(23, 80);
  ASSERT_TRUE(t.WaitForRow(1, "This reader needs a terminal of 80 x 24"));
  EXPECT_EQ(t.Title(), "");
  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  EXPECT_EQ(t.RowText(25).substr(0, 7), " More..");
}

// The 80 x 25 screen's rows as a window of rows x columns shows them from (top, left), 1-based.
std::string ScreenAt(const PtyTerminal& t, int top, int left) {
  std::string text;
  for (int row = top; row < top + 25; ++row) {
    std::string line;
    for (int c = left; c < left + 80; ++c) line += t.CellAt(row, c).text;
    text += line + "\n";
  }
  return text;
}

// Every row of the window outside the screen's rectangle is black.
::testing::AssertionResult BlackAround(const PtyTerminal& t, int top, int left, int shownRows) {
  const Look black{kDefaultColor, kIndex256[0]};
  for (int row = 1; row <= t.Rows(); ++row) {
    bool inside = row >= top && row < top + shownRows;
    auto result = inside ? RowLooks(t, row, 1, left - 1, black, false) : RowLooks(t, row, 1, t.Columns(), black, false);
    if (!result) return result;
    if (inside && !(result = RowLooks(t, row, left + 80, t.Columns(), black, false))) return result;
  }
  return ::testing::AssertionSuccess();
}

// A larger window shows the screen centred in whole cells, on black; a resize recentres it.
TEST(CentredTest, ALargerWindowShowsTheScreenCentredOnBlack) {
  std::string program = Numbered40();
  PtyTerminal plain(SpawnOf(program));
  ASSERT_TRUE(plain.WaitForRow(25, " More.."));
  std::string expected = ScreenAt(plain, 1, 1);

  Spawn s = SpawnOf(program);
  s.rows = 43;
  s.columns = 132;
  PtyTerminal t(s);
  ASSERT_TRUE(t.WaitUntil([&] { return ScreenAt(t, 10, 27) == expected; })) << t.ScreenText();
  EXPECT_TRUE(BlackAround(t, 10, 27, 25));
  EXPECT_TRUE(RowLooks(t, 10, 27, 106, Look{kStatusFg, kStatusBg}));
  EXPECT_TRUE(RowLooks(t, 20, 27, 106, Look{kBodyFg, kBodyBg}));

  t.Send(keys::kDown);
  plain.Send(keys::kDown);
  ASSERT_TRUE(plain.WaitForRow(24, "Line 24"));
  expected = ScreenAt(plain, 1, 1);
  ASSERT_TRUE(t.WaitUntil([&] { return ScreenAt(t, 10, 27) == expected; })) << t.ScreenText();
  EXPECT_TRUE(BlackAround(t, 10, 27, 25)) << "after a scroll";

  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitUntil([&] { return ScreenAt(t, 3, 11) == expected; })) << t.ScreenText();
  EXPECT_TRUE(BlackAround(t, 3, 11, 25)) << "recentred";
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.ModesRestored());
}

// Rows of the screen, trailing blanks cut, joined by one blank.
std::string JoinedRows(const PtyTerminal& t) {
  std::string joined, text = t.ScreenText();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) joined += (joined.empty() ? "" : " ") + line;
  return joined;
}

TEST(TooSmallTest, TheNoticeIsWrappedToTheWidthAndEscLeaves) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(1, "Test document"));
  t.Resize(12, 24);
  std::string notice = "This reader needs a terminal of 80 x 24; this one is 24 x 12. Press Esc to leave.";
  ASSERT_TRUE(t.WaitUntil([&] { return JoinedRows(t) == notice; })) << t.ScreenText();
  EXPECT_EQ(t.RowText(1), "This reader needs a     ") << "wrapped at a blank";
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesRestored());
}

// Esc leaves from the notice even where the reader's own Esc would only close a prompt.
TEST(TooSmallTest, EscLeavesFromTheNoticeDuringAPrompt) {
  PtyTerminal t(SpawnOf(Numbered40()));
  ASSERT_TRUE(t.WaitForRow(25, " More.."));
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "Find:"));
  t.Resize(20, 60);
  ASSERT_TRUE(t.WaitForText("Press Esc to leave."));
  t.Send(keys::kEsc);
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(t.ModesRestored());
}

}  // namespace
}  // namespace e2e
