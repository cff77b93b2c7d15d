// Text search. The scan moves forward only: a character that breaks a partial match is not
// tried again as the start of a new one. Letters a to z match their capitals, style codes
// inside a match are transparent, and link stretches (marker, style codes, digits) are
// passed over as the page hides them. The scan never reads past the text's last character.
#include "navigate/find_text.h"

#include "document/text_walk.h"
#include "navigate/highlight_hit.h"
#include "navigate/search_state.h"
#include "page/render.h"
#include "screen/adapter.h"
#include "screen/line_editor.h"
#include "screen/numbers.h"

namespace {

constexpr uint8_t kPromptColumn = 7;

// The scan of one search, which lives for the command only.
struct SearchScan {
  uint16_t MatchIndex = 1;  // 1-based index of the next SearchKey character to match
  uint8_t KeyLength = 0;    // length of SearchKey, 1 to 28
  TextPos ScanPos = 0;      // position of the character being compared
  TextPos matchStart = 0;   // position of the first character of the match so far
  bool Searching = true;    // the match is not complete yet
};

void AskSearchText(ViewerState& state) {
  WriteAt(1, kCommandRow, MakeAttr(14, 1), "Find: ");
  EditedLine typed = EditLine(kPromptColumn, kCommandRow, Search.SearchText, kSearchTextCapacity);
  Assign(Search.SearchText, typed.text);
  state.EditAccepted = typed.accepted;
  DrawCommandLine(state);
}

SearchScan MakeSearchKey() {
  Search.SearchKey.length = 0;
  for (uint8_t i = 1; i <= Search.SearchText.length; ++i) AppendChar(Search.SearchKey, UpperChar(Search.SearchText[i]));
  SearchScan scan;
  scan.KeyLength = Search.SearchKey.length;
  return scan;
}

// A Repeat before any hit (LastHitPos still below the body) starts at the body, as a Find.
TextPos ScanStart(const ViewerState& state, FindMode mode) {
  if (mode == FindMode::Find || state.LastHitPos < state.FirstTextPos) return state.FirstTextPos;
  return state.LastHitPos + 1;
}

void CompareAt(SearchScan& scan, uint8_t c) {
  if (UpperChar(c) == Search.SearchKey[static_cast<uint8_t>(scan.MatchIndex)]) {
    if (scan.MatchIndex == 1) scan.matchStart = scan.ScanPos;
    if (++scan.MatchIndex > scan.KeyLength) scan.Searching = false;
  } else if (!IsStyleCode(c)) {
    scan.MatchIndex = 1;
  }
}

// The greatest line whose start lies at or before p (1 when none does), by halving: the
// index rises line by line.
uint16_t LineOf(const ViewerState& state, TextPos p) {
  uint32_t low = 1, high = state.LineCount;
  while (low < high) {
    uint32_t middle = (low + high + 1) / 2;
    if (state.LineStart[middle] <= p) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return static_cast<uint16_t>(low);
}

// The scan of one item, as the search defines it; false at the walk's end.
bool ScanItem(SearchScan& scan, TextWalk& walk) {
  TextItem item = NextItem(walk);
  if (item.piece == TextPiece::End) return false;
  if (item.piece == TextPiece::Link) {
    walk.pos = item.stretchEnd;  // a link's stretch is passed over as the page hides it
    return true;
  }
  scan.ScanPos = item.pos;
  CompareAt(scan, item.code);
  return true;
}

#if !defined(TAVRIN_BLOCK_ONLY)
// Lines without style codes and link markers hold only characters that the scan compares one
// by one, tabs and line ends among them, so a match there is the key written out. Over a run
// of such lines the scan's result is found by skipping as a string search skips (Horspool's
// shifts on the window's last character), and each place where the key is written out is
// checked by the scan itself, run from just after the last character before it that no key
// character equals (after which a match can only begin afresh), or on from where the last
// check ended. The shifts are kept for both cases of a letter, and the key's last character
// has none, so that the skip is one table look-up a step.
struct PlainRun {
  const uint8_t* text = nullptr;         // position p is text[p - 1]
  uint8_t key[kSearchTextCapacity + 1];  // SearchKey's characters, key[1] to key[n]
  uint8_t n = 0;
  uint8_t shift[256];   // by the byte at the window's end; 0 for the key's last character
  uint8_t lastShift;    // the shift after a window that ends with the key's last character
  uint8_t inKey[32];    // 256-bit set of the key's characters, all upper case
  TextPos checked = 0;  // the scan has been run up to here (0: not yet), ending with `index`
  uint8_t index = 1;

  bool InKey(uint8_t c) const { return (inKey[c >> 3] >> (c & 7)) & 1; }

  void Prepare(const DocumentText& doc, const PString<kSearchTextCapacity>& searchKey) {
    text = doc.TextRef;
    n = searchKey.length;
    for (uint8_t i = 1; i <= n; ++i) key[i] = searchKey[i];
    for (uint8_t& s : shift) s = n;
    for (uint8_t& bits : inKey) bits = 0;
    lastShift = n;
    for (uint8_t i = 1; i <= n; ++i) {
      inKey[key[i] >> 3] = static_cast<uint8_t>(inKey[key[i] >> 3] | 1 << (key[i] & 7));
      if (i == n) break;
      SetShift(key[i], static_cast<uint8_t>(n - i));
      if (key[i] == key[n]) lastShift = static_cast<uint8_t>(n - i);
    }
    SetShift(key[n], 0);
  }

  // The shift for a key character, which the table holds for its lower case too.
  void SetShift(uint8_t c, uint8_t by) {
    shift[c] = by;
    if (c >= 'A' && c <= 'Z') shift[c + 32] = by;
  }

  // The scan from `from` (with MatchIndex `k` there) up to `to`: the end of its match, or 0.
  TextPos Scan(TextPos from, uint8_t k, TextPos to) {
    for (TextPos q = from; q <= to; ++q) {
      if (UpperChar(text[q - 1]) == key[k]) {
        if (++k > n) return q;
      } else {
        k = 1;
      }
      checked = q, index = k;
    }
    return 0;
  }

  bool WrittenAt(TextPos s) const {
    for (uint8_t i = 1; i <= n; ++i)
      if (UpperChar(text[s + i - 2]) != key[i]) return false;
    return true;
  }

  // Whether the key is written out at s, and if so the end of the scan's match there, or 0:
  // the scan is run from the last character before s that is not in the key (or from where
  // the last check ended, or from `from`).
  TextPos Check(TextPos from, TextPos s) {
    if (!WrittenAt(s)) return 0;
    TextPos sync = s;
    while (sync > from && sync - 1 > checked && InKey(UpperChar(text[sync - 2]))) --sync;
    bool resume = checked > 0 && sync - 1 <= checked;
    return resume ? Scan(checked + 1, index, s + n - 1) : Scan(sync, 1, s + n - 1);
  }

  // Sixteen windows at a time: the places whose first and last characters are the key's,
  // letters in either case (OR 20h folds them; what else it folds together is checked again).
  // The places up to `to` and a little past it are looked at; the first that the scan matches
  // ends the search, else s is left on the first place not looked at.
  TextPos FindWide(TextPos from, TextPos& s, TextPos to) {
    typedef uint8_t Bytes __attribute__((vector_size(16)));
    typedef uint64_t Words __attribute__((vector_size(16)));
    const uint8_t first = static_cast<uint8_t>(key[1] | 0x20), last = static_cast<uint8_t>(key[n] | 0x20);
    for (; s <= to; s += 16) {
      Bytes a, b;
      __builtin_memcpy(&a, text + s - 1, 16);
      __builtin_memcpy(&b, text + s + n - 2, 16);
      Bytes hits = ((a | 0x20) == first) & ((b | 0x20) == last);
      Words any = reinterpret_cast<Words>(hits);
      if ((any[0] | any[1]) == 0) continue;
      for (int lane = 0; lane < 16; ++lane)
        if (hits[lane])
          if (TextPos found = Check(from, s + lane)) return found;
    }
    return 0;
  }

  // The end of the scan's first match from `from` (where a match begins afresh) to `last`.
  TextPos Find(TextPos from, TextPos last) {
    checked = 0;
    TextPos s = from;
    if (last > static_cast<TextPos>(n) + 15)  // the last window's last byte is `last`
      if (TextPos found = FindWide(from, s, last - n - 14)) return found;
    for (TextPos end = s + n - 1; end <= last; end += lastShift) {
      for (uint8_t by; end <= last && (by = shift[text[end - 1]]) != 0;) end += by;
      if (end > last) break;
      if (TextPos found = Check(from, end - (n - 1))) return found;
    }
    return 0;
  }
};

// The last position of the run of lines without codes that begins with `line`, or 0 when the
// line has codes.
TextPos PlainRunEnd(const ViewerState& state, uint16_t line) {
  if (LineHasCodes(state, line)) return 0;
  while (line < state.LineCount) {
    uint16_t next = static_cast<uint16_t>(line + 1);
    if ((next & 7) == 0 && state.LineCount - line >= 8 && state.CodedLines[next >> 3] == 0) {
      line = static_cast<uint16_t>(line + 8);  // eight lines without codes, one byte of the table
    } else if (!LineHasCodes(state, next)) {
      line = next;
    } else {
      break;
    }
  }
  return state.LineStart[line + 1] - 1;
}

// The scan over the text line by line: runs of lines without codes by PlainRun, the others
// item by item. A match begins afresh at the start (MatchIndex 1) and after each line end.
void ScanLines(const ViewerState& state, SearchScan& scan, TextWalk& walk) {
  static PlainRun run;  // static: its tables are large for a command's stack
  run.Prepare(state, Search.SearchKey);
  while (scan.Searching && !AtEnd(walk)) {
    uint16_t line = LineOf(state, walk.pos);
    TextPos end = PlainRunEnd(state, line);
    if (end >= walk.pos && scan.MatchIndex == 1) {
      if (end > walk.last) end = walk.last;
      TextPos hit = run.Find(walk.pos, end);
      scan.ScanPos = hit ? hit : end;
      if (hit) {
        scan.matchStart = hit - (run.n - 1);  // no code within the run: the match is the key as written
        scan.Searching = false;
      }
      walk.pos = scan.ScanPos + 1;
      continue;
    }
    TextPos lineEnd = line < state.LineCount ? state.LineStart[line + 1] - 1 : walk.last;
    while (scan.Searching && walk.pos <= lineEnd && ScanItem(scan, walk)) {
    }
  }
}
#endif

// Leaves Searching false, ScanPos on the last matched character and matchStart on the first
// when the text is found. The scan stops at the text's last character: the blanks that fill
// the block after it are not part of the document and must never match.
void ScanText(const ViewerState& state, SearchScan& scan, TextPos start) {
  TextWalk walk = WalkText(state, start);
#if !defined(TAVRIN_BLOCK_ONLY)
  if (state.LineCount > 0 && state.LineStart) ScanLines(state, scan, walk);
#endif
  while (scan.Searching && ScanItem(scan, walk)) {
  }
}

void ShowHit(ViewerState& state, const SearchScan& scan) {
  state.HitStart = scan.matchStart;
  state.LastHitPos = scan.ScanPos;
  state.HitLine = LineOf(state, scan.ScanPos);
  ShowPageFrom(state, TopLineShowing(state.HitLine, kHitRow));
  ShowPosition(state);
  HighlightHit(state, IsColorScreen() ? MakeAttr(10, 1) : MakeAttr(0, 7));
}

}  // namespace

void FindText(ViewerState& state, FindMode mode) {
  if (mode == FindMode::Find) AskSearchText(state);
  if (Search.SearchText.length == 0 || !state.EditAccepted) return;
  SearchScan scan = MakeSearchKey();
  TextPos start = ScanStart(state, mode);
  WriteAt(1, kCommandRow, MakeAttr(15, 1), "Searching . . . ");
  ScanText(state, scan, start);
  DrawCommandLine(state);
  ShowPosition(state);
  if (scan.Searching) return ShowMessage(state, "    NOT FOUND  ");
  ShowHit(state, scan);
}
