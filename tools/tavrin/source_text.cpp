#include "tools/tavrin/source_text.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "tools/tavrin/input_kind.h"
#include "tools/tavrin/substitutions.h"
#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

// What a code byte is called in a refusal, and how the notation writes it.
struct CodeByteText {
  const char* name;
  const char* advice;
  bool needsNotation;  // the advice is notation, which a literal text does not have
};

CodeByteText DescribeCodeByte(uint8_t b) {
  switch (b) {
    case kUnderlineOn: return {"the reader's underline-on code", "write {u}", true};
    case kUnderlineOff: return {"the reader's underline-off code", "write {/u}", true};
    case kBoldOn: return {"the reader's bold-on code", "write {b}", true};
    case kBoldOff: return {"the reader's bold-off code", "write {/b}", true};
    case kItalicOn: return {"the reader's italic-on code", "write {i}", true};
    case kItalicOff: return {"the reader's italic-off code", "write {/i}", true};
    case kLinkMarker: return {"the reader's link marker", "write a link as {@LINE} or {@ANCHOR}", true};
    case kTab: return {"a tab in the reader", "type a tab", false};
    default: return {"the reader's line end", "start a new line", false};
  }
}

std::string CodeByteAdvice(uint8_t b, bool literal = false) {
  CodeByteText text = DescribeCodeByte(b);
  if (literal && text.needsNotation) return std::string(text.name) + ", which a literal text cannot hold";
  return std::string(text.name) + "; " + text.advice;
}

// Code page 437 has a glyph for it, but a blank that search can find and export writes plainly
// serves the reader better; --strict keeps the glyph.
constexpr char32_t kNoBreakSpace = 0x00A0;

// Hints for characters that have no nearest form of their own.
const char* ReplacementHint(char32_t c) { return c == 0x20AC ? "; write EUR instead" : ""; }

// The count of a character or kind that a message reports once, and its first place.
struct Count {
  int count = 0;
  SourcePos first;

  void Add(SourcePos pos) {
    if (count++ == 0) first = pos;
  }
  std::string Times() const { return count == 1 ? "" : " (" + std::to_string(count) + " times, the first here)"; }
};

// A character refused once for all its occurrences: it has no nearest form, or --strict
// refuses the one it has.
struct Missing {
  char32_t c;
  Count seen;
  std::optional<Substitution> refused;  // the form --strict refused
  std::optional<std::string> replaced;  // the form --replace-missing wrote
};

// A form of code page 437 bytes as the message shows it.
std::string FormText(const std::string& form) {
  std::string text;
  for (char b : form) AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(b)));
  return text;
}

// What a refused substitution would have written, for the message.
std::string FormShown(const Substitution& s) {
  if (s.form.empty()) return "dropped";
  if (s.form == " ") return "written as a blank";
  if (s.form == "\x07") return "written as the bullet of code page 437";
  return "written as " + s.form;
}

std::string HexByte(char32_t c) {
  const char* digits = "0123456789ABCDEF";
  return {digits[c >> 4 & 15], digits[c & 15]};
}

struct Reader {
  Reader(std::string_view t, Encoding e, Diagnostics& d, const TextOptions& o)
      : text(t), encoding(e), diagnostics(d), options(o) {}

  std::string_view text;
  Encoding encoding;
  Diagnostics& diagnostics;
  TextOptions options;
  SourceLine current;
  bool ended = false;  // `current` is a whole line, ready to be handed on
  int line = 1;
  int column = 1;
  Count notUtf8;
  Count substituted[kSubstitutionKinds];
  std::vector<Missing> missing;
  std::map<char32_t, size_t> missingIndex;

  void EndLine() {
    ended = true;
    ++line;
    column = 1;
  }
  SourcePos Here() const { return {line, column}; }
  void Refuse(const std::string& message) { diagnostics.Error(Here(), message); }
  void Take(uint8_t b, bool noBreak = false) { current.push_back({b, noBreak, column++}); }
  void Skip() { ++column; }  // a refused character keeps its column

  // Printable ASCII from text[at] on, each its own code-page byte in either encoding and
  // never a code: taken without decoding; returns where the run ends.
  size_t TakeAsciiRun(size_t at) {
    size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end] - 0x20) < 0x5F) ++end;
    // The run found first, then put in place as one: the store grows once, not at each character.
    size_t first = current.size();
    current.resize(first + (end - at));
    SourceChar* out = current.data() + first;
    for (size_t i = at; i < end; ++i, ++out) *out = {static_cast<uint8_t>(text[i]), false, column++};
    return end;
  }

  // One character at text[at]; returns the number of bytes it used.
  size_t Step(size_t at) {
    unsigned char raw = static_cast<unsigned char>(text[at]);
    if (raw == '\n' || raw == '\r') {
      EndLine();
      return raw == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }
    return encoding == Encoding::Utf8 ? TakeUtf8(at) : TakeCp437(raw);
  }

  size_t TakeCp437(uint8_t b) {
    if (b != kTab && IsCodeByte(b)) {
      Refuse("byte " + std::to_string(b) + " is " + CodeByteAdvice(b, options.literal));
      Skip();
    } else {
      Take(b);
    }
    return 1;
  }

  size_t TakeUtf8(size_t at) {
    char32_t c;
    size_t used = DecodeUtf8(text, at, c);
    if (used == 0) {
      notUtf8.Add(Here());
      Skip();
      return 1;
    }
    if (c == '\t')
      Take(kTab);
    else if (c < 0x20 || c == 0x7F)
      RefuseControl(c);
    else if (c == kNoBreakSpace && !options.strict)
      TakeNearest(c);
    else if (int b = UnicodeToCp437(c); b >= 0)
      TakeGlyph(static_cast<uint8_t>(b), text.substr(at, used));
    else
      TakeNearest(c);
    return used;
  }

  void RefuseControl(char32_t c) {
    std::string advice =
        options.literal ? ", which a literal text cannot hold" : "; write its byte as {x" + HexByte(c) + "}";
    Refuse("control character " + CodePointName(c) + advice);
    Skip();
  }

  void TakeGlyph(uint8_t b, std::string_view typed) {
    if (!IsCodeByte(b)) return Take(b);
    Refuse("'" + std::string(typed) + "' is code " + std::to_string(b) + ", " + CodeByteAdvice(b, options.literal));
    Skip();
  }

  // A character that code page 437 lacks: its nearest form, counted by kind, or a refusal
  // counted by character.
  void TakeNearest(char32_t c) {
    std::optional<Substitution> nearest = FindSubstitution(c);
    if (!nearest && options.replaceMissing) {
      std::string form = FindReplacement(c);
      NoteMissing(c, nearest, form);
      for (char f : form) Take(static_cast<uint8_t>(f));
      return;
    }
    if (!nearest || options.strict) {
      NoteMissing(c, nearest);
      Skip();
      return;
    }
    substituted[static_cast<int>(nearest->kind)].Add(Here());
    for (char f : nearest->form) Take(static_cast<uint8_t>(f), nearest->noBreak);
  }

  void NoteMissing(char32_t c, const std::optional<Substitution>& refused,
                   const std::optional<std::string>& replaced = std::nullopt) {
    auto [it, added] = missingIndex.insert({c, missing.size()});
    if (added) missing.push_back({c, {}, refused, replaced});
    missing[it->second].seen.Add(Here());
  }

  // The messages counted over the whole text, each at its first place.
  void Report() {
    ReportNotUtf8();
    for (int k = 0; k < kSubstitutionKinds; ++k) ReportSubstitution(static_cast<SubstitutionKind>(k), substituted[k]);
    for (const Missing& m : missing) {
      if (m.replaced) {
        std::string form = m.replaced->empty() ? "dropped" : "written as " + FormText(*m.replaced);
        diagnostics.Warn(m.seen.first, CodePointName(m.c) + " is not in code page 437" + m.seen.Times() + "; " + form);
        continue;
      }
      std::string advice = m.refused ? "; without --strict it is " + FormShown(*m.refused) : ReplacementHint(m.c);
      diagnostics.Error(m.seen.first, CodePointName(m.c) + " is not in code page 437" + m.seen.Times() + advice);
    }
  }

  void ReportNotUtf8() {
    if (notUtf8.count == 0) return;
    std::string where = notUtf8.count == 1 ? "" : " (" + std::to_string(notUtf8.count) + " bytes, the first here)";
    std::string hint = MostlyUtf8(text)        ? "; the rest of the file is UTF-8: type these characters again"
                       : LooksLikeLatin1(text) ? "; it reads as Latin-1: convert it with iconv -f latin1 -t utf-8"
                       : LooksLikeCp1252(text) ? "; for a Windows-1252 file, convert it with iconv -f cp1252 -t utf-8;"
                                                 " for a code page 437 file, use --cp437"
                                               : "; for a code page 437 file, use --cp437";
    diagnostics.Error(notUtf8.first, "this is not UTF-8" + where + hint);
  }

  void ReportSubstitution(SubstitutionKind kind, const Count& c) {
    if (c.count == 0) return;
    std::string n = std::to_string(c.count);
    std::string change = SubstitutionChange(kind);
    diagnostics.Warn(c.first,
                     std::string(SubstitutionWhat(kind)) + ": " + n + " " + change +
                         (c.count == 1 ? " here; --strict refuses it" : ", the first here; --strict refuses them"));
  }
};

}  // namespace

struct SourceLines::State : Reader {
  using Reader::Reader;
  size_t at = 0;
  bool reported = false;
};

SourceLines::SourceLines(std::string_view text, Encoding encoding, Diagnostics& diagnostics, const TextOptions& options)
    : state_(std::make_unique<State>(text, encoding, diagnostics, options)) {
  if (encoding == Encoding::Utf8 && text.substr(0, 3) == "\xEF\xBB\xBF") state_->at = 3;
}

SourceLines::~SourceLines() = default;

bool SourceLines::Next(SourceLine& line) {
  State& r = *state_;
  r.current.clear();
  r.ended = false;
  while (!r.ended && r.at < r.text.size()) {
    r.at = r.TakeAsciiRun(r.at);
    if (r.at < r.text.size()) r.at += r.Step(r.at);
  }
  if (!r.ended && !r.current.empty()) r.EndLine();
  if (r.ended) {
    line.swap(r.current);
    return true;
  }
  if (!r.reported) r.Report();
  r.reported = true;
  return false;
}

std::vector<SourceLine> ReadSource(std::string_view text, Encoding encoding, Diagnostics& diagnostics,
                                   const TextOptions& options) {
  SourceLines source(text, encoding, diagnostics, options);
  std::vector<SourceLine> lines;
  for (SourceLine line; source.Next(line);) lines.push_back(std::move(line));
  return lines;
}

namespace {

// The byte of one character of a plain text, or -1 when a title cannot hold it: a line end,
// a control character other than the tab, a character that code page 437 lacks.
int PlainByte(char32_t c, Encoding encoding) {
  if (c == '\t') return kTab;
  if (c == '\r' || c == '\n') return -1;
  if (encoding == Encoding::Cp437) return c < 0x20 ? -1 : static_cast<int>(c);
  return UnicodeToCp437(c);
}

// A glyph whose byte the reader reads as a code: in a title, a line end would split the
// header line and shift every line number; the others are not shown as they look.
std::string TitleCodeRefusal(std::string_view glyph, uint8_t b) {
  std::string meaning = CodeByteAdvice(b);
  return "'" + std::string(glyph) + "' is code " + std::to_string(b) + ", " + meaning.substr(0, meaning.find(';'));
}

}  // namespace

namespace {

// The title's characters one by one; `rule` null: a character that code page 437 lacks is
// refused, as in a plain text. Otherwise it is taken as the text's characters are, and each
// distinct one that was written otherwise goes to `notes`.
bool MapTitleText(std::string_view text, Encoding encoding, const TextOptions* rule, std::vector<uint8_t>& out,
                  std::vector<std::string>* notes, std::string& why) {
  std::map<char32_t, bool> noted;
  for (size_t at = 0; at < text.size();) {
    char32_t c = static_cast<unsigned char>(text[at]);
    size_t used = encoding == Encoding::Utf8 ? DecodeUtf8(text, at, c) : 1;
    if (used == 0) {
      why += "it is not UTF-8";
      return false;
    }
    std::string typed(text.substr(at, used));
    int b = PlainByte(c, encoding);
    bool control = c < 0x20 || c == 0x7F;
    if (b < 0 && rule != nullptr && !control) {
      std::optional<Substitution> nearest = FindSubstitution(c);
      if (nearest && rule->strict) {
        why += "'" + typed + "' is not in code page 437; without --strict it is " + FormShown(*nearest);
        return false;
      }
      if (nearest || rule->replaceMissing) {
        std::string form = nearest ? nearest->form : FindReplacement(c);
        if (noted.insert({c, true}).second)
          notes->push_back("'" + typed + "' is not in code page 437; " +
                           (form.empty() ? std::string("dropped") : "written as " + FormText(form)));
        out.insert(out.end(), form.begin(), form.end());
        at += used;
        continue;
      }
    }
    if (b < 0) {
      why += control ? "it holds control character " + CodePointName(c) : "'" + typed + "' is not in code page 437";
      return false;
    }
    if (b != kTab && IsCodeByte(static_cast<uint8_t>(b))) {
      why += TitleCodeRefusal(typed, static_cast<uint8_t>(b));
      return false;
    }
    out.push_back(static_cast<uint8_t>(b));
    at += used;
  }
  return true;
}

}  // namespace

bool MapPlainText(std::string_view text, Encoding encoding, std::vector<uint8_t>& out, std::string& why) {
  return MapTitleText(text, encoding, nullptr, out, nullptr, why);
}

bool MapTitle(std::string_view text, Encoding encoding, const TextOptions& options, std::vector<uint8_t>& out,
              std::vector<std::string>& notes, std::string& why) {
  return MapTitleText(text, encoding, &options, out, &notes, why);
}

}  // namespace tavrin
