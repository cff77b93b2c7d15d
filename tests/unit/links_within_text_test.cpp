// Links are read within the text only, as the page and the search read it: a menu entry in
// the lines that a full line index left out is not followed from the last page, and a link's
// digits stop at the text's last character, whatever the block holds after it.
#include <gtest/gtest.h>

#include "tests/support/reader_run.h"

namespace {

using reader::Messages;
using reader::Press;
using reader::RunToEnd;
using reader::TopLine;

TEST(LinksWithinTheText, APickAfterAFullIndexIsNotFollowed) {
  // Line 1 leads to the last indexed line; a menu entry "2" stands after the 6998th line end.
  std::string text =
      "#T\r1\x0f"
      "6998\r";
  for (int n = 2; n <= 6998; ++n) text += "x\r";
  text +=
      "2\x0f"
      "3\r";
  reader::Open(text);
  Press('1');
  Press('2');
  RunToEnd();
  EXPECT_EQ(TopLine(), 6998) << "the 2 after the index's last line is not on the page";
  EXPECT_TRUE(Messages().empty());
}

TEST(LinksWithinTheText, DigitsAfterTheTextAreNotPartOfTheLink) {
  // The text is "x", a line end, "1" and a marker: its stored length ends it there, so the
  // "2" after the marker lies after the text and the link has no digits (else line 2).
  reader::Open(
      "x\r1\x0f"
      "2\r");
  fixture::SetStoredDocLength(5);
  Press('1');
  RunToEnd();
  EXPECT_EQ(TopLine(), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Invalid line number ");
}

}  // namespace
