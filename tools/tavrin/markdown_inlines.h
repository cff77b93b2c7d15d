// Inline Markdown (emphasis, code, links, images, HTML) as styled characters, and the
// HTML that the converter drops, counted by kind for one warning each.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/markdown_text.h"

struct cmark_node;

namespace tavrin::markdown {

// HTML tags and comments dropped, by kind ("<img>", "comment"), with the count and the
// first place of each; end tags are dropped without a count.
class HtmlTally {
 public:
  void Note(const std::string& kind, MdPos pos);
  // One warning per kind, at its first place.
  void Report(Diagnostics& diagnostics) const;

 private:
  struct Seen {
    int count = 0;
    MdPos first;
  };
  std::map<std::string, Seen> kinds_;
};

// The text of an HTML block or tag without its tags and comments (each noted in `tally`),
// its character references decoded; a <br> is a line end, a line end a blank.
std::string HtmlText(std::string_view html, MdPos pos, HtmlTally& tally);

// The anchors that HTML tags name: <a name="x">, and any tag's id="x".
std::vector<std::string> HtmlAnchors(std::string_view html);

// The kind of an HTML tag as a warning names it ("<p>", "comment"; "</p>" for an end tag,
// which is not counted), or "" for no tag.
std::string HtmlKind(std::string_view tag);

// The inline children of `parent` as characters in `style` (a heading's bold, or plain):
// emphasis italic, strong emphasis bold, strikethrough as its text, code as it stands; a link
// to "#anchor" a link of the page, any other link its text followed by the address in angle
// brackets (only the address when the text is the address), an image "[image: ALT]".
InlineText ReadInlines(cmark_node* parent, Style style, Page& page, HtmlTally& tally);

// The plain text of the inline children, as a heading's anchor and a title are made of.
std::string PlainText(cmark_node* parent);

}  // namespace tavrin::markdown
