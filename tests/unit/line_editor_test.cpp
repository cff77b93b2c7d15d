// The line editor called directly: key sequences against the final text, the cursor column,
// the accepted flag and the insert mode; the field's cells; the cursor and CurrentColor.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "navigate/search_state.h"
#include "screen/adapter.h"
#include "screen/colors.h"
#include "screen/console.h"
#include "tests/support/case_name.h"
#include "tests/support/document_fixture.h"

namespace {

using script::Char;
using script::Extended;

// Keys in a short notation: plain characters as themselves, and <L> <R> <H> <E> <D> <I>
// (Left, Right, Home, End, Del, Ins), <B> Backspace, <X> Esc, <N> Enter, <U> Up,
// <~> '~', <7F> 127, <E9> 233, <T> Tab.
std::vector<script::Key> Keys(const std::string& notation) {
  std::vector<script::Key> keys;
  for (size_t i = 0; i < notation.size(); ++i) {
    if (notation[i] != '<') {
      keys.push_back(Char(static_cast<uint8_t>(notation[i])));
      continue;
    }
    // Each '<' needs its '>'. A plain '<' can't be written in this notation, because it is read as
    // the start of a token.
    size_t close = notation.find('>', i);
    std::string t = notation.substr(i + 1, close - i - 1);
    // Leaves i on the '>', so the loop's own step moves past it. In "<L>X" the token opens at 0
    // and closes at 2, and the next character read is the X at 3.
    i = close;
    if (t == "L")
      keys.push_back(Extended(keys::kLeft));
    else if (t == "R")
      keys.push_back(Extended(keys::kRight));
    else if (t == "H")
      keys.push_back(Extended(keys::kHome));
    else if (t == "E")
      keys.push_back(Extended(keys::kEnd));
    else if (t == "D")
      keys.push_back(Extended(keys::kDel));
    else if (t == "I")
      keys.push_back(Extended(keys::kIns));
    else if (t == "U")
      keys.push_back(Extended(keys::kUp));
    else if (t == "B")
      keys.push_back(Char(keys::kBackspace));
    else if (t == "X")
      keys.push_back(Char(keys::kEsc));
    else if (t == "N")
      keys.push_back(Char(keys::kEnter));
    else if (t == "~")
      keys.push_back(Char('~'));
    else if (t == "7F")
      keys.push_back(Char(127));
    else if (t == "E9")
      keys.push_back(Char(233));
    else if (t == "T")
      keys.push_back(Char(9));
    else
      ADD_FAILURE() << "unknown key " << t;
  }
  return keys;
}

// InsertMode is not assigned here, so a test whose result depends on it sets it after this call or
// relies on the mode left before it.
void PowerOn(pc::Adapter adapter = pc::Adapter::Vga) {
  script::Reset(adapter);
  fixture::SetDocument(fixture::NumberedLines(3));
  StartConsole();
  DetectScreen();
  LineEditor.EditableChars = Block().EditableChars;  // as start-up sets it
}

struct Edited {
  std::string text;
  uint16_t accepted;
};

// Edits a field on row 25 from start to finish. The keys are queued before EditLine is called, so
// the sequence has to contain the key that ends the edit: <N> accepts, <X> gives up.
Edited RunEdit(uint8_t column, const std::string& initial, uint8_t maxLength, const std::string& keys) {
  script::QueueKeys(Keys(keys));
  PString<80> start;
  Assign(start, Text(reinterpret_cast<const uint8_t*>(initial.data()), static_cast<uint8_t>(initial.size())));
  EditedLine result = EditLine(column, 25, start, maxLength);
  // The result carries its length beside its characters, so the string is built from both and does
  // not look for a terminating zero.
  return {std::string(reinterpret_cast<const char*>(result.text.chars), result.text.length), result.accepted};
}

// The machine counts cursor columns from 0, the tests and EditLine from 1.
int CursorColumn1() { return pc::TheMachine().cursorColumn + 1; }

struct EditCase {
  const char* name;
  const char* initial;
  uint8_t maxLength;
  bool insert;  // LineEditor.InsertMode before the edit
  const char* keys;
  const char* text;  // the result
  // A cursor p characters into the text stands at 15 + p: after the 7 letters of OUTFILE that is
  // 22. In a full field it stays on the last cell, so 5 characters in 5 cells give 19, not 20.
  int cursorColumn;  // screen column of the cursor at the end (field at column 15)
  uint16_t accepted;
  bool insertAfter;
};

// A typed character replaces the whole initial text only as the very first key; any key before it,
// even a refused one, turns that off. In "insert in the middle" the cursor starts at 19, two Lefts
// bring it to 17, and X goes in before the c, leaving it at 18. In "full field overwrite stays on
// last" X replaces the e and the cursor can't advance, so Y replaces the X. In "backspace on last
// cell of full field" the cursor stands on the e, so the d to its left goes.
const EditCase kEditCases[] = {
    // The file-name field: "OUTFILE" at column 15, cursor at column 22.
    {"first typed replaces", "OUTFILE", 28, true, "A<N>", "A", 16, 1, true},
    {"end then typed appends", "OUTFILE", 28, true, "<E>A<N>", "OUTFILEA", 23, 1, true},
    {"right then typed appends", "OUTFILE", 28, true, "<R>A<N>", "OUTFILEA", 23, 1, true},
    {"enter keeps initial", "OUTFILE", 28, true, "<N>", "OUTFILE", 22, 1, true},
    {"esc after changes", "OUTFILE", 28, true, "<B><B>xy<X>", "OUTFILE", 22, 0, true},
    {"enter on emptied field", "AB", 28, true, "<B><B><N>", "", 15, 1, true},
    {"enter on empty initial", "", 28, true, "<N>", "", 15, 1, true},
    // Insert and overwrite.
    {"insert in the middle", "abcd", 28, true, "<L><L>X<N>", "abXcd", 18, 1, true},
    {"overwrite in the middle", "abcd", 28, false, "<L><L>X<N>", "abXd", 18, 1, false},
    {"overwrite past the end grows", "abc", 28, false, "<E>Z<N>", "abcZ", 19, 1, false},
    {"ins toggles to overwrite", "abcd", 28, true, "<I><H>XY<N>", "XYcd", 17, 1, false},
    {"ins toggles back to insert", "abcd", 28, false, "<I><H>XY<N>", "XYabcd", 17, 1, true},
    {"ins twice", "ab", 28, true, "<I><I><H>X<N>", "Xab", 16, 1, true},
    // A full field.
    {"full field, cursor on last cell", "abcde", 5, true, "<N>", "abcde", 19, 1, true},
    {"full field refuses in insert", "abcde", 5, true, "<H>X<N>", "abcde", 15, 1, true},
    {"first typed replaces in overwrite", "abcde", 5, false, "XY<N>", "XY", 17, 1, false},
    {"full field overwrite stays on last", "abcde", 5, false, "<E>XY<N>", "abcdY", 19, 1, false},
    {"backspace on last cell of full field", "abcde", 5, true, "<B><N>", "abce", 18, 1, true},
    {"typing to the last cell", "", 3, true, "abcd<N>", "abc", 17, 1, true},
    // Moving.
    {"backspace at first cell", "abc", 28, true, "<H><B><N>", "abc", 15, 1, true},
    {"left at first cell", "abc", 28, true, "<H><L><N>", "abc", 15, 1, true},
    {"right stops after the end", "abc", 28, true, "<H><R><R><R><R><R><N>", "abc", 18, 1, true},
    {"right never passes last cell", "abc", 3, true, "<H><R><R><R><R><N>", "abc", 17, 1, true},
    {"del under the cursor", "abc", 28, true, "<H><D><N>", "bc", 15, 1, true},
    {"del past the end", "abc", 28, true, "<D><N>", "abc", 18, 1, true},
    {"home then typed inserts", "abc", 28, true, "<H>X<N>", "Xabc", 16, 1, true},
    {"end on full field", "abcde", 5, true, "<H><E><N>", "abcde", 19, 1, true},
    // Keys that are refused and keep the initial text, even as the first key.
    {"tilde ignored", "abc", 28, true, "<~><N>", "abc", 18, 1, true},
    {"127 ignored", "abc", 28, true, "<7F><N>", "abc", 18, 1, true},
    {"above 127 ignored", "abc", 28, true, "<E9><N>", "abc", 18, 1, true},
    {"tab ignored", "abc", 28, true, "<T><N>", "abc", 18, 1, true},
    {"extended first keeps text", "abc", 28, true, "<U>d<N>", "abcd", 19, 1, true},
    {"refused first, then typed keeps", "abc", 28, true, "<~>d<N>", "abcd", 19, 1, true},
    {"brace is editable", "", 28, true, "}<N>", "}", 16, 1, true},
};

// Found by gtest through the argument's type, so a failing row is reported by its name instead of
// its raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Only the table's rows run on this fixture. The plain tests below use the same suite name, but
// gtest registers the rows under the prefix Table, so the two kinds do not clash.
class EditLineTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineTest, KeysGiveTextCursorAndFlag) {
  const EditCase& c = GetParam();
  PowerOn();
  LineEditor.InsertMode = c.insert;
  Edited r = RunEdit(15, c.initial, c.maxLength, c.keys);
  EXPECT_EQ(r.text, c.text) << c.name;
  EXPECT_EQ(CursorColumn1(), c.cursorColumn) << c.name;
  EXPECT_EQ(pc::TheMachine().cursorRow + 1, 25) << c.name;
  EXPECT_EQ(r.accepted, c.accepted) << c.name;
  EXPECT_EQ(LineEditor.InsertMode, c.insertAfter) << c.name;
  // The closing key must be the last one read: an edit that ended early would leave keys in the
  // queue.
  EXPECT_EQ(script::PendingKeys(), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, EditLineTest, ::testing::ValuesIn(kEditCases), tabletest::RowName());

TEST(EditLineTest, FileNameFieldShowsTextAndBlanksInFieldColour) {
  PowerOn();
  std::vector<int> cursorAtFirstWait;
  script::SetOnKeyWait([&] {
    // The guard on empty keeps the values of the first wait, before any key has been handled.
    if (cursorAtFirstWait.empty()) cursorAtFirstWait = {CursorColumn1(), pc::CursorVisible(pc::TheMachine())};
  });
  RunEdit(15, "OUTFILE", 28, "<N>");
  EXPECT_EQ(cursorAtFirstWait, (std::vector<int>{22, 1}));
  EXPECT_EQ(script::TextAt(15, 25, 28), "OUTFILE" + std::string(21, ' '));
  // 28 cells from column 15 end at column 42; the cells on both sides, 14 and 43, must keep the
  // normal colour.
  for (int col = 15; col <= 42; ++col) EXPECT_EQ(script::AttrAt(col, 25), 0x1F) << col;
  EXPECT_EQ(script::AttrAt(14, 25), 0x07);
  EXPECT_EQ(script::AttrAt(43, 25), 0x07);
}

// Esc gives back the initial text in the result but does not repaint the field, so the screen and
// the returned text differ afterwards.
TEST(EditLineTest, EscLeavesChangedTextOnScreen) {
  PowerOn();
  Edited r = RunEdit(7, "old", 28, "new<X>");
  EXPECT_EQ(r.text, "old");
  EXPECT_EQ(r.accepted, 0);
  EXPECT_EQ(script::TextAt(7, 25, 4), "new ");
}

TEST(EditLineTest, FieldRepaintedAfterEveryChange) {
  PowerOn();
  // Home comes first so that the 9 does not count as a first key. The two Dels empty the field and
  // the 9 fills one cell; without a repaint of the whole field an old 6 would still show in column
  // 25.
  RunEdit(24, "66", 5, "<H><D><D>9<L><N>");
  EXPECT_EQ(script::TextAt(24, 25, 6), "9     ") << "cell 29 lies outside the field";
  EXPECT_EQ(script::AttrAt(28, 25), 0x1F);
  EXPECT_EQ(script::AttrAt(29, 25), 0x07);
}

// Invariants after every key: length, edit position and cursor; the cursor shows while
// editing only.
TEST(EditLineTest, CursorVisibleOnlyWhileEditing) {
  for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Mda}) {
    PowerOn(adapter);
    // The -1 matches neither expected cursor shape, so a run that never waited for a key would
    // fail, although 0 visible out of 0 waits would compare equal.
    int waits = 0, visible = 0, top = -1;
    script::SetOnKeyWait([&] {
      ++waits;
      visible += pc::CursorVisible(pc::TheMachine());
      top = pc::TheMachine().cursorTop;
      int col = CursorColumn1();
      EXPECT_GE(col, 7);
      EXPECT_LE(col, 7 + 4 - 1) << "cursor within the 4-cell field";
    });
    // The keys push against both ends of the field: xyz replaces ab, w fills the fourth cell, Del
    // takes out the y, Backspace at Home changes nothing, and q fills the field again before a
    // Right that has nowhere to go.
    RunEdit(7, "ab", 4, "xyz<I>w<L><L><D><H><B><E>q<R><N>");
    EXPECT_EQ(visible, waits);
    EXPECT_EQ(top, adapter == pc::Adapter::Mda ? 12 : 6);
    EXPECT_FALSE(pc::CursorVisible(pc::TheMachine()));
    EXPECT_EQ(pc::TheMachine().cursorTop, 14);
    EXPECT_EQ(pc::TheMachine().cursorBottom, 0);
    // The mode outlives the edit and the <I> above flipped it, so it is set back for whatever runs
    // next.
    LineEditor.InsertMode = true;
  }
}

TEST(EditLineTest, FieldPastColumn80IsCutThere) {
  PowerOn();
  // Columns 75 to 80 leave 6 cells of the 28 asked for. This result needs insert mode, where a
  // full field refuses g to j; in overwrite mode each of them would replace the last character and
  // the text would end in j.
  Edited r = RunEdit(75, "", 28, "abcdefghij<N>");
  EXPECT_EQ(r.text, "abcdef");
  EXPECT_EQ(CursorColumn1(), 80);
  EXPECT_EQ(script::TextAt(75, 25, 6), "abcdef");
}

TEST(EditLineTest, LeavesCurrentColorAtNormalColor) {
  PowerOn();
  Colors.NormalColor = 0x1B;
  // Differs from NormalColor and from the field's 0x1F, so the check can tell which colour was
  // left: the edit does not restore the caller's colour, it sets the normal one.
  CurrentColor = 0x4E;
  RunEdit(7, "", 28, "<N>");
  EXPECT_EQ(CurrentColor, 0x1B);
  // Colors is shared by the tests, and others here expect 0x07 beside the field.
  Colors.NormalColor = 0x07;
}

TEST(EditLineTest, InsertModeCarriesToTheNextEdit) {
  PowerOn();
  LineEditor.InsertMode = true;
  RunEdit(7, "abc", 28, "<I><N>");
  // The first edit switched to overwrite and nothing sets the mode in between, so X replaces the
  // a. In insert mode the text would be Xabc.
  Edited second = RunEdit(7, "abc", 28, "<H>X<N>");
  EXPECT_EQ(second.text, "Xbc");
  EXPECT_EQ(pc::TheMachine().cursorTop, 14) << "the same cursor shape in both modes";
  LineEditor.InsertMode = true;
}

}  // namespace
