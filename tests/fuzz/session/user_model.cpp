/*
 * Plays the user at the keyboard, called through Supply whenever the program waits with no key
 * pending. In the main loop it queues a weighted random key or a burst; inside a command it reads
 * the cursor, row 25 and the help heading to find out which question is open and passes on to the
 * matching answer. Every key goes through Queue, which counts it against the session's limit and
 * logs its name, while notes in the log show which prompt was recognised. All randomness comes
 * from one shared source, so adding or moving a draw changes the keys that follow.
 */
#include "tests/fuzz/session/user_model.h"

#include <cstdio>

#include "host/pc/emulated_pc.h"

namespace fuzz {
namespace {

using script::Arrival;
using script::Char;
using script::Extended;
using script::Key;

using keys::kBackspace;
using keys::kEnter;
using keys::kEsc;

// A string shorter than the prefix compares unequal, so a short row needs no length test first.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A character that may be typed anywhere: never '/', so no typed name leaves the directory.
uint8_t Typeable(uint8_t c) { return c == '/' ? '_' : c; }

}  // namespace

// Character 0 marks an extended key, which is named by its scan code. A space is written as
// Chr(20) rather than in quotes, because Replay separates the keys with spaces.
std::string KeyName(Key key) {
  struct Named {
    uint8_t scan;
    const char* name;
  };
  static const Named kNames[] = {{keys::kDown, "Down"}, {keys::kUp, "Up"},       {keys::kPgDn, "PgDn"},
                                 {keys::kPgUp, "PgUp"}, {keys::kHome, "Home"},   {keys::kEnd, "End"},
                                 {keys::kLeft, "Left"}, {keys::kRight, "Right"}, {keys::kIns, "Ins"},
                                 {keys::kDel, "Del"},   {keys::kF1, "F1"}};
  char buffer[16];
  if (key.character == 0) {
    for (const Named& n : kNames)
      if (n.scan == key.scan) return n.name;
    snprintf(buffer, sizeof buffer, "Ext(%02X)", key.scan);
    return buffer;
  }
  if (key.character == kEsc) return "Esc";
  if (key.character == kEnter) return "Enter";
  if (key.character == kBackspace) return "BS";
  if (key.character > 32 && key.character < 127) return std::string("'") + static_cast<char>(key.character) + "'";
  snprintf(buffer, sizeof buffer, "Chr(%02X)", key.character);
  return buffer;
}

void UserModel::Queue(Key key, Arrival arrival) {
  script::QueueKey(key, arrival);
  // Answers and ending keys count as well as main-loop keys. An answer once begun is queued whole,
  // so the total can pass maxKeys_ by the rest of that answer.
  ++queued_;
  log_.push_back((arrival == Arrival::OnPoll ? "~" : "") + KeyName(key));
}

void UserModel::Type(const std::string& text) {
  // A '/' in the text is typed as '_', so the program may receive something other than the string
  // passed in.
  for (char ch : text) Queue(Char(Typeable(static_cast<uint8_t>(ch))));
}

void UserModel::Supply(bool inCommand) {
  if (!inCommand) {
    // Back in the main loop the last command has ended, so the next one starts with a fresh
    // allowance of ending keys.
    endingKeys_ = 0;
    if (!OutOfKeys()) MainKeys();
    return;
  }
  if (OutOfKeys()) {
    if (Stuck()) return;  // the session ends with the command still waiting: a failure
    // Esc and N take turns because one prompt may ignore the key that ends another.
    Queue(endingKeys_++ % 2 == 0 ? Char(kEsc) : Char('N'));
    return;
  }
  bool cursor = pc::CursorVisible(pc::TheMachine());
  std::string row25 = script::RowText(25);
  // A visible cursor means that an input field is open, as the main loop keeps it hidden. This
  // comes first because the field's own prompt on row 25 is then told apart in EditorAnswer.
  if (cursor) return EditorAnswer();
  if (row25.find(" ? (Y/N) ") != std::string::npos) return YesNoAnswer();
  if (StartsWith(row25, "Send to <P>rinter or <F>ile ?")) return DestinationAnswer();
  if (StartsWith(row25, "<S>creen only or <W>hole manuscript ?")) return RangeAnswer();
  if (script::TextAt(36, 4, 8) == "- Help -") return HelpAnswer();
  AnyAnswer();
}

void UserModel::MainKeys() {
  if (c_.Percent(5)) {  // a burst typed ahead, as when a key is held down
    // The limit is tested before each key, so a burst of up to 30 stops as soon as the session's
    // keys are used up.
    for (uint32_t n = c_.Between(2, 30); n > 0 && !OutOfKeys(); --n) MainKey(Arrival::OnPoll);
    return;
  }
  MainKey(c_.Percent(90) ? Arrival::OnWait : Arrival::OnPoll);
}

void UserModel::MainKey(Arrival arrival) {
  // The weights add up to 852 and leaving the program has 2 of them, about one key in 426, so that
  // few sessions end before their keys run out.
  switch (c_.Weighted({160, 90, 70, 50, 20, 30, 40, 30, 50, 40, 60, 50, 60, 50, 30, 20, 2})) {
    case 0: return Queue(Extended(keys::kDown), arrival);
    case 1: return Queue(Extended(keys::kUp), arrival);
    case 2: return Queue(Extended(keys::kPgDn), arrival);
    case 3: return Queue(Extended(keys::kPgUp), arrival);
    // The codes here and in the next two cases include some that upper-casing turns into paging
    // keys: 0x67 becomes 0x47 (Home), 0x6F becomes 0x4F (End) and 0x70 becomes 0x50 (Down).
    case 4: return Queue(Extended(c_.Pick<uint8_t>({0x47, 0x84, 0x67})), arrival);
    case 5: return Queue(Extended(c_.Pick<uint8_t>({0x4F, 0x76, 0x56, 0x6F})), arrival);
    case 6: return Queue(Extended(c_.Pick<uint8_t>({0x70, 0x68, 0x71, 0x69, 0x20})), arrival);
    case 7: return Queue(Extended(keys::kF1), arrival);
    case 8: {
      static const uint8_t kPicks[] = {0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x58, 0x59, 0x5A};
      // The entries are single bytes, so sizeof is also their number, 13.
      return Queue(Extended(kPicks[c_.Below(sizeof kPicks)]), arrival);
    }
    case 9: return Queue(Char(' '), arrival);
    case 10: return Queue(Char(c_.Percent(50) ? 'F' : 'f'), arrival);
    case 11: return Queue(Char(c_.Percent(50) ? 'R' : 'r'), arrival);
    case 12: return Queue(Char(static_cast<uint8_t>('1' + c_.Below(9))), arrival);
    case 13: return Queue(Char(c_.Percent(50) ? 'P' : 'p'), arrival);
    case 14: {
      uint8_t ch = static_cast<uint8_t>(c_.Between(1, 255));
      // Esc is swapped for a letter, so that stray characters do not raise the small chance of
      // leaving the program. The draw starts at 1 because character 0 stands for an extended key.
      return Queue(Char(Typeable(ch == kEsc ? 'h' : ch)), arrival);
    }
    case 15: return Queue(Extended(static_cast<uint8_t>(c_.Below(256))), arrival);
    default: return Queue(Char(kEsc), arrival);  // leaves the program
  }
}

void UserModel::EditorAnswer() {
  std::string row25 = script::RowText(25);
  if (StartsWith(row25, "Find: ")) return FindAnswer();
  if (StartsWith(row25, "Send to file: ")) return NameAnswer();
  if (StartsWith(row25, "Printing page length:")) return PageLengthAnswer();
  // No known prompt was found on row 25, so the field is only edited at random and then closed.
  Note("field");
  EditNoise();
  EndEdit();
}

// Seven times in ten nothing is queued. Otherwise one to eight keys move the cursor, delete or
// insert, so the text typed next may start anywhere in what the field offers.
void UserModel::EditNoise() {
  if (!c_.Percent(30)) return;
  for (uint32_t n = c_.Between(1, 8); n > 0; --n) {
    switch (c_.Weighted({10, 10, 5, 5, 8, 8, 3, 10, 4})) {
      case 0: Queue(Extended(0x4B)); break;
      case 1: Queue(Extended(0x4D)); break;
      case 2: Queue(Extended(0x47)); break;
      case 3: Queue(Extended(0x4F)); break;
      case 4: Queue(Extended(0x53)); break;
      case 5: Queue(Char(kBackspace)); break;
      case 6: Queue(Extended(0x52)); break;
      case 7: Queue(Char(Typeable(static_cast<uint8_t>(c_.Between(32, 125))))); break;
      default: Queue(Char(c_.Pick<uint8_t>({'~', 127, 200, 1, 0x1F}))); break;  // refused by the field
    }
  }
}

// Each editor answer finishes here, so a field always gets a key that closes it, Enter in 85 cases
// of 100 and Esc in the rest.
void UserModel::EndEdit() { Queue(Char(c_.Percent(85) ? kEnter : kEsc)); }

std::string UserModel::DocumentFragment() {
  const std::string& text = plan_.text;
  if (text.empty()) return "x";
  size_t at = c_.Below(static_cast<uint32_t>(text.size()));
  std::string fragment;
  // The length limit is drawn again at every step, which favours short fragments: with one
  // character the loop stops only on a draw of 1, with six on any draw up to 6, and with twelve on
  // every draw.
  for (size_t i = at; i < text.size() && fragment.size() < c_.Between(1, 12); ++i) {
    uint8_t ch = static_cast<uint8_t>(text[i]);
    // Stopping at the line end keeps the fragment within one line. Other codes below 32 are
    // skipped, so a word with a style code inside it is typed as its visible letters.
    if (ch == '\r') break;
    if (ch >= 32 && ch <= 125 && ch != '/') fragment += static_cast<char>(ch);
  }
  return fragment.empty() ? "e" : fragment;
}

void UserModel::FindAnswer() {
  Note("find");
  EditNoise();
  switch (c_.Weighted({45, 25, 10, 5, 10, 5})) {
    case 0: Type(DocumentFragment()); break;
    case 1: Type(Vocabulary()[c_.Below(static_cast<uint32_t>(Vocabulary().size()))]); break;
    case 2: {
      std::string s;
      for (uint32_t n = c_.Between(1, 35); n > 0; --n) s += static_cast<char>(c_.Between(32, 125));
      Type(s);
      break;
    }
    case 3: Type(std::to_string(c_.Below(200))); break;
    case 4: break;  // the previous text as offered
    default:        // the text erased
      // The noise may have left the cursor anywhere, so Home comes first and the Del keys then eat
      // the text from its start.
      Queue(Extended(0x47));
      for (int n = 0; n < 28; ++n) Queue(Extended(0x53));
      break;
  }
  EndEdit();
}

void UserModel::NameAnswer() {
  Note("file name");
  EditNoise();
  switch (c_.Weighted({25, 20, 10, 8, 5, 5, 5, 15, 7})) {
    case 0: break;  // OUTFILE as offered
    case 1: Type("out"); break;
    case 2: Type("a.txt"); break;
    case 3: Type("LPT1"); break;
    case 4: Type("."); break;
    case 5: Type(".."); break;
    case 6: Type("OUT FILE"); break;
    case 7: {
      static const char kNameChars[] = "abcXYZ019._-";
      std::string s;
      // The minus 1 leaves out the terminating zero of the array, so that a draw picks one of the
      // 12 characters.
      for (uint32_t n = c_.Between(1, 30); n > 0; --n) s += kNameChars[c_.Below(sizeof kNameChars - 1)];
      Type(s);
      break;
    }
    default:  // the name erased
      Queue(Extended(0x47));
      for (int n = 0; n < 28; ++n) Queue(Extended(0x53));
      break;
  }
  EndEdit();
  // These keys wait behind the one that closes the field, so they are there when a print run
  // starts to test the keyboard.
  if (c_.Percent(10)) TypedAheadForRun();
}

void UserModel::PageLengthAnswer() {
  Note("page length");
  EditNoise();
  // Fixed values have 40 cases in 100 and include neighbours such as 12 and 13 or 199 and 200. The
  // remaining 60 are split evenly between numbers from 13 to 199 and numbers up to 99999.
  if (c_.Percent(40)) {
    Type(c_.Pick<std::string>({"66", "13", "199", "12", "200", "300", "-5", "abc", "", "$42", " 7", "0"}));
  } else if (c_.Percent(50)) {
    Type(std::to_string(c_.Between(13, 199)));
  } else {
    Type(std::to_string(c_.Below(100000)));
  }
  EndEdit();
}

void UserModel::YesNoAnswer() {
  Note("yes/no");
  // Now and then a stray key comes before the answer, to test that the question copes with a key
  // that is neither Y nor N.
  if (c_.Percent(10)) Queue(c_.Percent(50) ? Char(kEsc) : Extended(static_cast<uint8_t>(c_.Below(256))));
  Queue(Char(c_.Pick<uint8_t>({'Y', 'y', 'Y', 'N', 'n', 'N'})));
  if (c_.Percent(10)) TypedAheadForRun();
}

// Keys typed ahead that a print run finds when it tests the keyboard: thrown away, or Esc
// to cancel the run at that character.
void UserModel::TypedAheadForRun() {
  // Between none and five letters come before the Esc, so the run can be cancelled at different
  // characters.
  for (uint32_t n = c_.Below(6); n > 0; --n) Queue(Char(static_cast<uint8_t>('a' + c_.Below(26))), Arrival::OnPoll);
  if (c_.Percent(70)) Queue(Char(kEsc), Arrival::OnPoll);
}

void UserModel::DestinationAnswer() {
  Note("destination");
  switch (c_.Weighted({40, 40, 10, 5, 5})) {
    case 0: return Queue(Char(c_.Pick<uint8_t>({'P', 'p'})));
    case 1: return Queue(Char(c_.Pick<uint8_t>({'F', 'f'})));
    case 2: return Queue(Char(kEsc));
    case 3: return Queue(Extended(0x50));  // its scan code is the code of P
    default: return Queue(Char(Typeable(static_cast<uint8_t>(c_.Between(32, 125)))));
  }
}

void UserModel::RangeAnswer() {
  Note("range");
  switch (c_.Weighted({40, 40, 10, 10})) {
    case 0: return Queue(Char(c_.Pick<uint8_t>({'S', 's'})));
    case 1: return Queue(Char(c_.Pick<uint8_t>({'W', 'w'})));
    case 2: return Queue(Char(kEsc));
    default: return Queue(Char(Typeable(static_cast<uint8_t>(c_.Between(32, 125)))));
  }
}

void UserModel::HelpAnswer() {
  Note("help");
  Queue(c_.Percent(60) ? Char(Typeable(static_cast<uint8_t>(c_.Between(1, 255))))
                       : Extended(static_cast<uint8_t>(c_.Below(256))));
  if (c_.Percent(20))  // typed ahead: the help swallows these too
    for (uint32_t n = c_.Between(1, 5); n > 0; --n) Queue(Extended(0x50), Arrival::OnPoll);
}

void UserModel::AnyAnswer() {
  // This note in the log shows that a command waited with a screen that Supply did not recognise.
  Note("?");
  switch (c_.Weighted({30, 30, 20, 10, 10})) {
    case 0: return Queue(Char(kEsc));
    case 1: return Queue(Char('N'));
    case 2: return Queue(Char('Y'));
    case 3: return Queue(Char(kEnter));
    default: return Queue(Char(Typeable(static_cast<uint8_t>(c_.Between(32, 125)))));
  }
}

}  // namespace fuzz
