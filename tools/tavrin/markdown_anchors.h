// Heading anchors as GitHub names them, so that the links of a README written for its pages
// ([Install](#install)) find their sections.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace tavrin::markdown {

// A heading's text (UTF-8) as an anchor: lower case, punctuation and symbols dropped, each
// blank a "-" ("Getting started!" is getting-started).
std::string Slug(std::string_view text);

// The anchors of a document's headings in their order: a repeated one gets "-1", "-2".
class AnchorNames {
 public:
  std::string Take(std::string_view headingText);

 private:
  std::map<std::string, int> seen_;
};

}  // namespace tavrin::markdown
