// The author's file as lines of code page 437 bytes. Line ends may be LF, CRLF or CR; the
// text is UTF-8 (each character mapped to its code page 437 byte, or to its nearest form
// when the code page lacks it) or raw code page 437. Every byte keeps its column in the text
// as the block will hold it, so later checks can name their place.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/text_options.h"

namespace tavrin {

enum class Encoding { Utf8, Cp437 };

struct SourceChar {
  uint8_t byte;          // the code page 437 byte
  bool noBreak = false;  // a no-break space: a fold never breaks the line here
  int column;            // 1-based, in characters of the line after substitution
};
using SourceLine = std::vector<SourceChar>;

// Splits and maps the text. A final line end ends the last line rather than starting an
// empty one; an empty text has no lines. A UTF-8 byte order mark at the start is dropped.
// A typographic character that code page 437 lacks is written as its nearest form, with one
// warning per kind of substitution giving the count and the first place; with `strict` it
// is refused instead. Refused: bytes that are not UTF-8 (one error for all, with a hint on
// how to convert the file), characters with no code page 437 glyph and no nearest form (one
// error per distinct character, with its count and first place), and, each at its place,
// control characters other than the tab and glyphs whose byte the reader takes as a code
// (style codes, link marker, tab, line end), which only the notation may write.
std::vector<SourceLine> ReadSource(std::string_view text, Encoding encoding, Diagnostics& diagnostics,
                                   const TextOptions& options = {});

// The same lines one at a time, so that a large text is never held as lines all at once.
// The messages counted over the whole text are given when the last line has been read.
class SourceLines {
 public:
  SourceLines(std::string_view text, Encoding encoding, Diagnostics& diagnostics, const TextOptions& options = {});
  ~SourceLines();
  SourceLines(const SourceLines&) = delete;
  SourceLines& operator=(const SourceLines&) = delete;

  // The next line into `line` (its old contents are dropped); false after the last.
  bool Next(SourceLine& line);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Maps a line of text that has no notation, such as a title given on the command line.
// Every glyph is allowed, since a title is drawn as glyphs; control characters other than
// the tab, line ends and unmappable characters are refused. Returns false on refusal and
// appends the reason to `why`.
bool MapPlainText(std::string_view text, Encoding encoding, std::vector<uint8_t>& out, std::string& why);

// Maps a title as the text's characters are mapped: one that code page 437 lacks is written
// as its nearest form (refused with --strict) or, with --replace-missing, as its look-alike or
// ?; each distinct one so written gives one line in `notes`. The rest as MapPlainText.
bool MapTitle(std::string_view text, Encoding encoding, const TextOptions& options, std::vector<uint8_t>& out,
              std::vector<std::string>& notes, std::string& why);

}  // namespace tavrin
