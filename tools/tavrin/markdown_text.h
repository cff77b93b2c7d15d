// What the Markdown converter's parts share: a place in the Markdown file as the parser
// gives it, inline text as styled characters with their places, and the page that the
// converted lines are written to, with the map from each of its places back to the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tavrin/diagnostics.h"

namespace tavrin::markdown {

// A place in the Markdown file: line from 1 and the column in bytes from 1, as the parser
// counts them. Line 0: no place known.
struct MdPos {
  int line = 0;
  int column = 0;
};

enum Style : uint8_t { kPlain, kItalic, kBold };

// One character of inline text. A link's start is a character of its own that shows nothing
// (`c` 0, `link` its index on the page), and so is an HTML anchor (`c` kAnchorHere, `link` the
// index of its name on the page); '\n' is a hard break; ' ' a blank where a line may fold.
struct InlineChar {
  char32_t c = 0;
  Style style = kPlain;
  int link = -1;
  MdPos pos;
};
using InlineText = std::vector<InlineChar>;

inline constexpr char32_t kLinkStart = 0;
inline constexpr char32_t kHardBreak = U'\n';
inline constexpr char32_t kAnchorHere = 0x110000;  // past every code point: no character of a text

// The columns that a character takes on the reader's page once it is mapped to code page
// 437: one, its nearest form's length for a character that the code page lacks (or its
// look-alike's, as --replace-missing writes it), none for a link's start or an anchor.
int PageColumns(char32_t c);
int PageColumns(std::string_view utf8);

// The columns that the notation reader counts for a character of the converted text: one,
// or the length of the nearest form it writes (none for a character it drops), or with
// `replaceMissing` of the look-alike it writes; with `strict`, one for every character.
int NotationColumns(char32_t c, bool strict, bool replaceMissing);

// The parts of inline text that make the lines of a paragraph of `width` columns: index
// ranges into `text` (blanks where a line folds left out), a hard break ending a line, a word
// wider than the row cut at the width. Blanks are taken as written once; runs of them count as
// one.
struct LineRange {
  size_t begin, end;
};
std::vector<LineRange> FoldInline(const InlineText& text, int width);

// Columns of text[begin, end).
int InlineColumns(const InlineText& text, size_t begin, size_t end);

// The blanks of `text` made single, with none at the start, at the end or around a hard
// break, so that what a paragraph shows does not depend on how its source was laid out.
InlineText CollapseBlanks(InlineText text);

// Where each line of the Markdown file starts: after LF, CRLF or a CR alone, as the parser
// ends lines. The text's end is not the start of a line.
std::vector<size_t> SourceLineStarts(std::string_view source);

// The end of the line that starts at `start` (its line end not included).
size_t SourceLineEnd(std::string_view source, size_t start);

// The converted text: the notation, and where each of its places came from.
struct ConvertedText {
  std::string notation;  // lines ended by LF
  std::vector<size_t> lineStarts;
  struct Segment {
    uint32_t at;  // byte of `notation` where it starts (the input's bound keeps it far below 4 GiB)
    MdPos pos;
    bool follows;  // the bytes after `at` follow the place byte for byte
  };
  std::vector<Segment> segments;

  // The Markdown place of a place in the notation (line, column counted as the notation
  // reader counts them).
  MdPos PlaceOf(SourcePos notation, bool strict, bool replaceMissing) const;
};

// The lines of the converted text as they are written: each starts with its prefix (the
// margin marks of the blocks it stands in), then plain or styled text; a style run never
// stays open past the piece that opened it. Links are written once every anchor is known.
class Page {
 public:
  // The body line that the next line started becomes.
  int NextLine() const { return static_cast<int>(lineStarts_.size()) + 1; }

  void StartLine(std::string_view prefix, MdPos pos);
  // Text shown as it is written ("{" doubled), taken from `pos` on, byte for byte when
  // `follows`.
  void Plain(std::string_view utf8, MdPos pos, bool follows = false);
  void Styled(const InlineText& text, size_t begin, size_t end);
  void EndLine();

  // A link to the heading whose anchor is `anchor`; its index for a link's start.
  int AddLink(std::string anchor, MdPos pos);
  void AddAnchor(const std::string& anchor, int line);
  // An anchor of HTML (<a name="x">) whose line is the one its kAnchorHere is written on.
  int AddHtmlAnchor(std::string anchor);
  const std::string& HtmlAnchor(int index) const { return htmlAnchors_[static_cast<size_t>(index)]; }

  // Every link given its line; a link to an anchor that no heading has is an error at the
  // link. The page is emptied.
  ConvertedText Finish(Diagnostics& diagnostics);

 private:
  void Mark(MdPos pos, bool follows);
  void Put(char32_t c);
  void SwitchStyle(Style to);

  std::string text_;
  std::vector<size_t> lineStarts_;
  std::vector<ConvertedText::Segment> segments_;
  struct Link {
    std::string anchor;
    MdPos pos;
  };
  std::vector<Link> links_;
  struct LinkPlace {
    size_t at;
    int link;
  };
  std::vector<LinkPlace> linkPlaces_;
  std::vector<std::pair<std::string, int>> anchors_;
  std::vector<std::string> htmlAnchors_;
  Style style_ = kPlain;
  bool afterLink_ = false;  // a link's digits end the text so far: a digit may not follow
  MdPos expected_;          // the place that the next character has when it follows on
};

}  // namespace tavrin::markdown
