/*
 * Turns a stream of random choices into a document plan and writes that plan into the program's
 * block. MakeDocument draws the margin first, because the prose width depends on it, then lets one
 * of seven recipes fill the text. A stored length and trailing bytes follow, which need the
 * finished text, and then the start-up conditions. Randomness comes from the one Choices object
 * passed down, so adding or moving a draw shifts what later draws mean. InstallDocument copies the
 * block's part of a plan, and Describe renders a plan for the report.
 */
#include "tests/fuzz/session/document_maker.h"

#include <cstring>
#include <sstream>

#include "document/document_block.h"
#include "tests/support/document_fixture.h"

namespace fuzz {
namespace {

// Recipes may overshoot this by one piece and then cut the text back. Text and tail together must
// stay within it, because InstallDocument copies both into DocText.
constexpr size_t kTextLimit = kDocTextSize;
constexpr char kLineEnd = '\r';
constexpr char kMarker = '\x0F';
constexpr int kIndexedLines = 6998;

const char kStyleOn[] = {3, 6, 16};
const char kStyleOff[] = {4, 5, 17};

// Bytes that show as glyphs and mean nothing to the viewer (no line end, tab, style code or
// link marker); 0 shows as a blank.
char ControlByte(Choices& c) {
  static const uint8_t kBytes[] = {0,  1,  2,  7,  8,  10, 11,  12,  14,  18,  19,  20,
                                   24, 25, 26, 27, 28, 31, 127, 128, 176, 178, 219, 255};
  // sizeof serves as the element count here because the elements are single bytes; a wider element
  // type would index past the end.
  return static_cast<char>(kBytes[c.Below(sizeof kBytes)]);
}

std::string Word(Choices& c) {
  std::string w;
  if (c.Percent(70)) {
    w = Vocabulary()[c.Below(static_cast<uint32_t>(Vocabulary().size()))];
  } else {
    for (uint32_t n = c.Between(1, 12); n > 0; --n) w += static_cast<char>('a' + c.Below(26));
  }
  // 0 keeps the word as it is, 1 raises single letters at random, 2 raises the whole word. The
  // Percent draw below is consumed only in case 1.
  size_t casing = c.Weighted({70, 20, 10});
  for (char& ch : w) {
    bool upper = casing == 2 || (casing == 1 && c.Percent(30));
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  }
  return w;
}

std::string LinkNumber(Choices& c, int plannedLines) {
  switch (c.Weighted({40, 6, 6, 5, 5, 5, 5})) {
    case 0: return std::to_string(c.Between(1, plannedLines > 1 ? plannedLines : 1));
    case 1: return "0";
    // The header line is not part of plannedLines, so with a header the first number past the plan
    // can still name a real line.
    case 2: return std::to_string(plannedLines + static_cast<int>(c.Between(1, 3)));
    case 3: return "99999999999999999999";                  // beyond 32 bits
    case 4: return "00" + std::to_string(c.Between(1, 9));  // leading zeros
    case 5: return std::string(c.Between(29, 40), '7');     // more digits than the buffer keeps
    default: return "";                                     // a marker without digits
  }
}

std::string Link(Choices& c, int plannedLines) {
  std::string s(1, kMarker);
  if (c.Percent(5)) s += kStyleOn[c.Below(3)];  // a style code between marker and digits
  s += LinkNumber(c, plannedLines);
  // The letter ends the digit run, so digits that happen to follow cannot join the number.
  if (c.Percent(5)) s += 'x';
  return s;
}

// Holds a reference to the caller's Choices, so it must not outlive that object.
struct LineMaker {
  Choices& c;
  int plannedLines;
  bool balanced;  // every line closes the style runs it opens

  // A line of about `width` visible columns.
  std::string Prose(int width) {
    std::string line;
    int visible = 0;
    bool open = false;
    // Links and style codes add nothing to the count, so a line can hold far more bytes than
    // columns. A last word or tab may overshoot the width, and width 0 gives an empty line.
    while (visible < width) {
      switch (c.Weighted({60, 6, 8, 6, 4, 3, 5, 8})) {
        case 0: {
          std::string w = Word(c);
          line += w;
          visible += static_cast<int>(w.size());
          break;
        }
        case 1:
          line += '\t';
          visible += 8;
          break;
        case 2:
          // The off code is drawn independently of the on code, so a run opened with 3 may be
          // closed with 4, 5 or 17.
          line += open ? kStyleOff[c.Below(3)] : kStyleOn[c.Below(3)];
          open = !open;
          break;
        // Nothing separates a link from the next piece: link 12 followed by the digits 345 reads
        // as 12345.
        case 3: line += Link(c, plannedLines); break;
        case 4:  // a menu entry: a digit, perhaps a style code, then the link
          line += static_cast<char>('1' + c.Below(9));
          if (c.Percent(30)) line += kStyleOn[c.Below(3)];
          line += Link(c, plannedLines);
          ++visible;
          break;
        case 5:
          line += ControlByte(c);
          ++visible;
          break;
        case 6: {
          std::string digits = std::to_string(c.Below(1000));
          line += digits;
          visible += static_cast<int>(digits.size());
          break;
        }
        default:
          line += ' ';
          ++visible;
          break;
      }
    }
    if (open && balanced) line += kStyleOff[c.Below(3)];
    return line;
  }

  std::string Line(int textWidth) {
    switch (c.Weighted({70, 12, 5, 3, 3})) {
      // The + 1 lets a line fill the full width, and keeps the argument of Below above zero when a
      // wide margin leaves no columns.
      case 0: return Prose(static_cast<int>(c.Below(static_cast<uint32_t>(textWidth + 1))));
      case 1: return "";
      case 2: return Prose(static_cast<int>(c.Between(81, 300)));  // wider than the row
      case 3: return std::string(c.Between(1, 10), '\t');
      default: {
        std::string noise;
        for (uint32_t n = c.Between(1, 40); n > 0; --n) noise += ControlByte(c);
        return noise;
      }
    }
  }
};

// No title contains a line end, so the one that Header appends is what closes the header line.
std::string Title(Choices& c) {
  switch (c.Weighted({70, 10, 10, 10})) {
    case 0: {
      std::string t;
      for (uint32_t n = c.Between(1, 6); n > 0; --n) t += Word(c) + " ";
      return t;
    }
    case 1: return "Title\twith a tab";
    case 2: return std::string(c.Between(79, 120), 'T');  // wider than the title bar
    default: {
      std::string t = "odd ";
      for (uint32_t n = c.Between(1, 10); n > 0; --n) t += ControlByte(c);
      // Puts a link marker with digits and a style code that is never closed into the title.
      return t + kMarker + "12" + kStyleOn[0];
    }
  }
}

std::string Header(Choices& c) {
  switch (c.Weighted({20, 30, 25, 25, 5})) {
    case 0: return "";
    case 1: return "#" + Title(c) + kLineEnd;
    case 2: return "p" + Title(c) + kLineEnd;
    case 3: return "f" + Title(c) + kLineEnd;
    default: return "F" + Title(c) + kLineEnd;  // an upper-case flag makes no header
  }
}

// With fill set, the line count is ignored and lines are added until the text limit is reached;
// otherwise it stops at the count or the limit, whichever comes first.
void Prose(Choices& c, DocumentPlan& plan, int lines, bool fill) {
  LineMaker maker{c, lines, c.Percent(70)};
  // The margin is promoted to int, so a margin of 200 gives -120 and is clamped to 0 instead of
  // wrapping.
  int textWidth = 80 - plan.margin > 0 ? 80 - plan.margin : 0;
  plan.text = Header(c);
  for (int n = 0; (fill || n < lines) && plan.text.size() < kTextLimit; ++n)
    plan.text += maker.Line(textWidth) + kLineEnd;
  // The size is tested only before a line is added, so the last line can run past the limit and is
  // cut here, perhaps losing its line end.
  if (plan.text.size() > kTextLimit) plan.text.resize(kTextLimit);
  // back() has a character to work on: in fill mode the loop ends only once the text has reached
  // the limit.
  if (fill && c.Percent(50)) plan.text.back() = kLineEnd;
  if (!fill && !plan.text.empty() && c.Percent(15)) plan.text.pop_back();  // no final line end
}

// Exactly the lines that the index holds, short enough to fit the block.
void FullIndex(Choices& c, DocumentPlan& plan) {
  plan.text = "#Index limit\r";
  for (int n = 1; n <= kIndexedLines; ++n) {
    // An entry takes at most six bytes, as in 5, marker, 6998, and adds no line end, so the line
    // count stays exact.
    if (n < 99 && c.Percent(10))
      plan.text +=
          static_cast<char>('1' + c.Below(9)) + std::string(1, kMarker) + std::to_string(c.Between(1, kIndexedLines));
    // The filler averages 0.7 characters a line, about 11900 bytes with the line ends. The worst
    // case of three bytes a line is 20994, which is why the cut after the loop is needed.
    switch (c.Weighted({40, 50, 10})) {
      case 0: break;
      case 1: plan.text += static_cast<char>('a' + c.Below(26)); break;
      default: plan.text += "ab"; break;
    }
    plan.text += kLineEnd;
  }
  if (plan.text.size() > kTextLimit) plan.text.resize(kTextLimit);
}

// More line ends than the index holds, with text after the last indexed line: words, and
// menu entries that must not be followed from the last page. Menu entries in line 1 lead
// to the last lines.
void OverIndex(Choices& c, DocumentPlan& plan) {
  plan.text = c.Percent(50) ? "#Too many lines\r" : "";
  // Writes entries 1 to 3 with targets from 6987 to 6998. No line end follows them, so they share
  // one line with whatever the loop adds first.
  for (int n = 0; n < 3; ++n)
    plan.text += std::to_string(n + 1) + kMarker + std::to_string(kIndexedLines - c.Below(12)) + " ";
  // Starts two below the index size, so counts just under, at and over the limit occur.
  uint32_t lines = c.Between(kIndexedLines - 2, 12000);
  for (uint32_t n = 1; n <= lines && plan.text.size() < kTextLimit; ++n) {
    // A single letter keeps the lines short. At 12000 lines the text averages about 17400 bytes,
    // so the index limit is passed before the text limit.
    if (c.Percent(20)) plan.text += Vocabulary()[c.Below(static_cast<uint32_t>(Vocabulary().size()))].substr(0, 1);
    if (n > kIndexedLines - 30 && c.Percent(20)) plan.text += std::to_string(c.Between(1, 9)) + kMarker + "1";
    plan.text += kLineEnd;
  }
  while (plan.text.size() + 12 < kTextLimit && c.Percent(60)) plan.text += "past the end";
  if (plan.text.size() > kTextLimit) plan.text.resize(kTextLimit);
}

void Noise(Choices& c, DocumentPlan& plan) {
  // Half of the blocks stay under 400 bytes; the others range up to a completely full block.
  uint32_t length = c.Percent(50) ? c.Below(400) : c.Below(kTextLimit + 1);
  for (uint32_t i = 0; i < length; ++i) {
    // Chosen line ends make up 15 percent, so even a full block averages only about 3000 lines,
    // well inside the index. The default case can also yield line ends, markers and style codes.
    switch (c.Weighted({15, 5, 8, 12, 30, 30})) {
      case 0: plan.text += kLineEnd; break;
      case 1: plan.text += kMarker; break;
      case 2: plan.text += c.Percent(50) ? kStyleOn[c.Below(3)] : kStyleOff[c.Below(3)]; break;
      case 3: plan.text += static_cast<char>('0' + c.Below(10)); break;
      case 4: plan.text += static_cast<char>('a' + c.Below(26)); break;
      default: plan.text += static_cast<char>(c.Below(256)); break;
    }
  }
}

void Tiny(Choices& c, DocumentPlan& plan) {
  // The literals with \x0F are split because a hex escape takes in the hex digits that follow it;
  // unsplit, the 1 would become part of the escape.
  plan.text = c.Pick<std::string>({"", "#", "#Header without line end", "#Only a header\r", "x", "\r", "p\r", "f\r\r",
                                   "Pnot a header\r", "\r\r\r", "one\rtwo",
                                   "\x0F"
                                   "1\r",
                                   "1\x0F"
                                   "1\r"});
}

void Mutate(Choices& c, DocumentPlan& plan) {
  Prose(c, plan, static_cast<int>(c.Between(1, 300)), false);
  // One empty line without header or line end leaves no text, and Below must not be asked for an
  // index into nothing. Bytes are overwritten in place, so the length stays the same.
  for (uint32_t n = c.Between(1, 30); n > 0 && !plan.text.empty(); --n)
    plan.text[c.Below(static_cast<uint32_t>(plan.text.size()))] = static_cast<char>(c.Below(256));
}

int ProseLines(Choices& c) {
  switch (c.Weighted({20, 10, 40, 20, 10})) {
    case 0: return static_cast<int>(c.Between(1, 22));
    case 1: return static_cast<int>(c.Between(23, 30));
    case 2: return static_cast<int>(c.Between(31, 200));
    case 3: return static_cast<int>(c.Between(200, 1500));
    // The text limit usually stops such prose early, since 6998 lines leave under three bytes
    // each. Links are still drawn from the planned count, so many then point beyond the real last
    // line.
    default: return static_cast<int>(c.Between(1500, 6998));
  }
}

uint8_t Margin(Choices& c) {
  switch (c.Weighted({70, 20, 10})) {
    case 0: return 0;
    case 1: return static_cast<uint8_t>(c.Between(1, 10));
    // 79 leaves one text column in Prose; 80 and above leave none.
    default: return c.Pick<uint8_t>({20, 60, 79, 80, 81, 200, 255});
  }
}

void StartUpConditions(Choices& c, DocumentPlan& plan) {
  // Vga fills three of the six entries, which makes it the most likely adapter.
  plan.adapter = c.Pick(
      {pc::Adapter::Vga, pc::Adapter::Vga, pc::Adapter::Vga, pc::Adapter::Ega, pc::Adapter::Cga, pc::Adapter::Mda});
  if (c.Percent(40)) {
    plan.blockColors = true;
    plan.statusColor = static_cast<uint8_t>(c.Below(256));
    plan.normalColor = static_cast<uint8_t>(c.Below(256));
    plan.highlightColor = static_cast<uint8_t>(c.Below(256));
  }
  plan.printAllowed = static_cast<uint8_t>(c.Percent(30) ? c.Below(256) : 0);
  plan.fileAllowed = static_cast<uint8_t>(c.Percent(30) ? c.Below(256) : 0);
  switch (c.Weighted({80, 10, 6, 4})) {
    case 0: break;
    case 1: plan.arguments = {c.Pick<std::string>({"0", "18", "7", "+7", "007", "$A", " 3", "12"})}; break;
    case 2:
      // These must stay in step with parameterRefused, which tells the run to expect the refusal
      // exit. 18 in the list above and 19 here sit on the two sides of the accepted range.
      plan.arguments = {c.Pick<std::string>({"19", "-1", "abc", "5x", "", "99999999999", "$"})};
      plan.parameterRefused = true;
      break;
    default: plan.arguments = {"1", "2"}; break;  // two parameters are ignored
  }
  plan.printerStatus = c.Percent(80) ? 0x90 : static_cast<uint8_t>(c.Below(256));
  if (c.Percent(10)) {
    plan.failCode = 101;  // a full disk
    // May be 0, so that the very first byte written already fails.
    plan.failAfter = c.Below(5000);
  }
}

void StoredLength(Choices& c, DocumentPlan& plan) {
  if (c.Percent(88)) return;
  plan.lengthAsText = false;
  // The cast loses nothing, as the text is at most 20000 characters. The size is read here, so the
  // text must not change afterwards.
  uint16_t size = static_cast<uint16_t>(plan.text.size());
  plan.storedLength = c.Pick<uint16_t>(
      {0, 1, 2, 3, size, static_cast<uint16_t>(size + 2), 20001, 20002, 65535, static_cast<uint16_t>(c.Below(65536))});
}

void Tail(Choices& c, DocumentPlan& plan) {
  if (!c.Percent(10) || plan.text.size() >= kTextLimit) return;
  uint32_t room = static_cast<uint32_t>(kTextLimit - plan.text.size());
  // Draws at most room - 1 bytes, so the copy in InstallDocument stays inside DocText. The early
  // return keeps room above zero, and with it the argument of Below.
  for (uint32_t n = c.Below(room < 200 ? room : 200); n > 0; --n) plan.tail += static_cast<char>(c.Below(256));
}

std::string Printable(const std::string& s, size_t limit) {
  std::string out;
  for (size_t i = 0; i < s.size() && i < limit; ++i) {
    // Without the cast a byte such as 80h could be negative where char is signed, fail the range
    // tests and print as FFFFFF80.
    unsigned char ch = static_cast<unsigned char>(s[i]);
    if (ch == '\r') {
      out += "\\r";
    } else if (ch < 32 || ch >= 127) {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\x%02X", ch);
      out += buffer;
    } else {
      out += static_cast<char>(ch);
    }
  }
  // The limit counts bytes of the input, not of the escaped output, which can be up to four times
  // as long.
  if (s.size() > limit) out += "...";
  return out;
}

}  // namespace

const std::vector<std::string>& Vocabulary() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Word changes case only for a to z, so entries should be lower-case ASCII.
  static const std::vector<std::string> words = {
      "the",  "reader", "page",  "line",  "search", "link", "print", "file", "menu",  "help",    "tavrin", "alpha",
      "beta", "gamma",  "delta", "omega", "x",      "ab",   "aab",   "end",  "start", "chapter", "note",   "index"};
  return words;
}

DocumentPlan MakeDocument(Choices& c) {
  DocumentPlan plan;
  plan.margin = Margin(c);
  switch (c.Weighted({52, 8, 6, 5, 11, 10, 8})) {
    case 0:
      plan.kind = "prose";
      Prose(c, plan, ProseLines(c), false);
      break;
    case 1:
      plan.kind = "full block";
      Prose(c, plan, 0, true);
      break;
    case 2:
      plan.kind = "full index";
      FullIndex(c, plan);
      break;
    case 3:
      plan.kind = "over the index";
      OverIndex(c, plan);
      break;
    case 4:
      plan.kind = "noise";
      Noise(c, plan);
      break;
    case 5:
      plan.kind = "tiny";
      Tiny(c, plan);
      break;
    default:
      plan.kind = "mutated prose";
      Mutate(c, plan);
      break;
  }
  StoredLength(c, plan);
  Tail(c, plan);
  StartUpConditions(c, plan);
  return plan;
}

// Adapter, arguments, printer status and the write failure are not applied here; only what lives
// in the block is.
void InstallDocument(const DocumentPlan& plan) {
  fixture::SetDocument(plan.text, plan.margin);
  DocumentBlock& block = Block();
  // Comes after SetDocument so that the odd length is the one that remains.
  if (!plan.lengthAsText) fixture::SetStoredDocLength(plan.storedLength);
  std::memcpy(block.DocText + plan.text.size(), plan.tail.data(), plan.tail.size());
  if (plan.blockColors) {
    block.BlockStatusColor = plan.statusColor;
    block.BlockNormalColor = plan.normalColor;
    block.BlockHighlightColor = plan.highlightColor;
  }
  block.PrintAllowed = plan.printAllowed;
  block.FileAllowed = plan.fileAllowed;
}

std::string DocumentPlan::Describe() const {
  std::ostringstream out;
  size_t lineEnds = 0;
  // The comparison counts as 0 or 1, so the sum is the number of line ends.
  for (char ch : text) lineEnds += ch == '\r';
  out << kind << ": " << text.size() << " characters, " << lineEnds << " line ends";
  if (!lengthAsText) out << ", stored length " << storedLength;
  if (!tail.empty()) out << ", " << tail.size() << " bytes after the text";
  // The int casts matter: a uint8_t would be streamed as a character.
  out << ", margin " << int(margin) << ", adapter " << pc::AdapterName(adapter);
  if (blockColors) out << ", colours " << int(statusColor) << "/" << int(normalColor) << "/" << int(highlightColor);
  out << ", flags p=" << int(printAllowed) << " f=" << int(fileAllowed);
  for (const std::string& a : arguments) out << ", argument \"" << a << "\"";
  out << ", printer status " << int(printerStatus);
  if (failCode != 0) out << ", file writes fail after " << failAfter << " bytes";
  out << "\n  text: " << Printable(text, 300);
  return out.str();
}

}  // namespace fuzz
