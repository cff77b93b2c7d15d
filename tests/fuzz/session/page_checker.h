// What must hold between two keys of the main loop, whatever the document and the keys:
// - the body rows are what a fresh RedrawPage of the same page draws: the characters always,
//   the attributes too except the cells that a search hit painted (and, in a document whose
//   style runs stay open across line ends, only the two body colours are asked for, since a
//   scroll draws rows with the colour carried from the row above it on the screen);
// - the page lies within the document, and each paging key leaves the page that its rule
//   gives; a key that does nothing leaves the body untouched;
// - row 1 is the title bar drawn at start-up; row 25 is the command line with the position;
// - the cursor is hidden; the line index, the menu picks and the block are as start-up left
//   them (no command writes them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/pc/emulated_pc.h"
#include "page/viewer_state.h"

namespace fuzz {

// A copy of the screen memory; rows and columns 0-based.
struct Cells {
  uint8_t page[pc::kPageBytes];
  uint8_t Char(int row, int column) const { return page[(row * pc::kColumns + column) * 2]; }
  uint8_t Attr(int row, int column) const { return page[(row * pc::kColumns + column) * 2 + 1]; }
};

// One key as the main loop dispatched it, and what the session saw of its effect.
struct DispatchedKey {
  uint8_t code = 0;  // its dispatch code (DispatchCode), upper-cased
  bool extended = false;
  uint16_t bottomBefore = 0;
  Cells before{};             // the screen when the key was read
  bool messageShown = false;  // a two-second message (not found, invalid link, print errors)
  bool searchHit = false;     // F or R found its text
};

class PageChecker {
 public:
  // Right after the first page and position are drawn: checks the line index and keeps what
  // must not change. Returns a failure, or an empty text.
  std::string Start(const ViewerState& state);
  std::string AfterKey(const ViewerState& state, const DispatchedKey& key);

  bool StyleRunsClosed() const { return closedRuns_; }

 private:
  std::string CheckFixed(const ViewerState& state);
  std::string CheckPage(const ViewerState& state, const DispatchedKey& key) const;
  std::string CheckRows1And25(const ViewerState& state) const;
  std::string CheckBody(const ViewerState& state, const DispatchedKey& key);

  Cells start_{};
  ViewerState fixed_{};
  uint8_t blockCopy_[kBlockSize]{};
  TextPos lineStartCopy_[kLineStartEntries + 1]{};  // the index as start-up left it
  bool closedRuns_ = true;
  bool hitMask_[pc::kRows][pc::kColumns]{};  // cells that may still show a search hit
};

Cells ReadScreen();
// Rows 2 to 24 as RedrawPage draws the page whose bottom line is the state's; the screen,
// the state and CurrentColor are left as they were.
Cells FreshPage(const ViewerState& state);

}  // namespace fuzz
