#include "tools/tavrin/reader_image.h"

#include <elf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "tools/tavrin/text_codes.h"

namespace tavrin {
namespace {

// Fields are reached by their byte offset in the image; no DocumentBlock object is laid over the
// file's bytes.
constexpr size_t kStyleCodesAt = offsetof(DocumentBlock, StyleCodes);
constexpr size_t kDigitsAt = offsetof(DocumentBlock, Digits);
constexpr size_t kEditableAt = offsetof(DocumentBlock, EditableChars);
constexpr size_t kMarginAt = offsetof(DocumentBlock, LeftMargin);
constexpr size_t kLengthAt = offsetof(DocumentBlock, DocLength);
constexpr size_t kTextAt = offsetof(DocumentBlock, DocText);
constexpr size_t kMenuCountAt = offsetof(DocumentBlock, MenuPickCount);
static_assert(kLocatorOffset + kLocatorMark.size() == kTextAt, "the mark stands just before DocText");

using Set = std::array<uint8_t, 32>;

// Byte c >> 3 holds the bit of c, lowest bit first: 65 is bit 1 of byte 8.
Set MakeSet(const std::function<bool(int)>& member) {
  Set set{};
  for (int c = 0; c < 256; ++c)
    if (member(c)) set[c >> 3] = static_cast<uint8_t>(set[c >> 3] | 1 << (c & 7));
  return set;
}

// Does no range check: FindBlock makes sure that the whole block lies inside the image before
// LayoutFault compares anything.
bool SameBytes(const std::vector<uint8_t>& image, size_t at, const uint8_t* expected, size_t n) {
  return std::memcmp(image.data() + at, expected, n) == 0;
}

// Why the bytes at `start` are not a block, or an empty text when they are one.
std::string LayoutFault(const std::vector<uint8_t>& image, size_t start) {
  const CodeSet& styles = kStyleCodeSet;
  const CodeSet& digits = kDigitSet;
  Set editable = MakeSet([](int c) { return c >= 32 && c <= 125; });
  if (!SameBytes(image, start + kStyleCodesAt, styles.data(), styles.size())) return "the style-code set differs";
  if (!SameBytes(image, start + kDigitsAt, digits.data(), digits.size())) return "the digit set differs";
  // EditableChars stores bytes 4 to 15 of its set.
  if (!SameBytes(image, start + kEditableAt, editable.data() + 4, sizeof(DocumentBlock::EditableChars)))
    return "the set of editable characters differs";
  unsigned length = LoadDocLength(image.data() + start + kLengthAt);
  if (length == kLargerFormDocLength) {
    if (!HasLargerText(image)) return "its text is kept after the program, and the file ends without it";
  } else if (length < 2 || length > kDocTextSize + 1u) {
    return "its text length " + std::to_string(length) + " is out of range";
  }
  if (image[start + kMenuCountAt] > kMaxMenuPicks) return "its menu-pick count is out of range";
  return {};
}

std::vector<size_t> FindMarks(const std::vector<uint8_t>& image) {
  // Each place of the mark's first byte, found by memchr, is compared whole.
  std::vector<size_t> found;
  const uint8_t* data = image.data();
  const size_t size = image.size(), length = kLocatorMark.size();
  for (size_t at = 0; size >= length && at <= size - length;) {
    const void* first = std::memchr(data + at, kLocatorMark[0], size - length + 1 - at);
    if (first == nullptr) break;
    at = static_cast<size_t>(static_cast<const uint8_t*>(first) - data);
    if (std::memcmp(data + at, kLocatorMark.data(), length) == 0) found.push_back(at);
    ++at;
  }
  return found;
}

// Where an ELF program's own bytes end: after its headers, its segments' file bytes and its
// section header table. SIZE_MAX when they do not all lie in the file, so that nothing after
// them passes for the program's end.
template <typename Header, typename Segment, typename Section>
size_t ElfEnd(const std::vector<uint8_t>& image) {
  size_t size = image.size();
  if (size < sizeof(Header)) return SIZE_MAX;
  Header h;
  std::memcpy(&h, image.data(), sizeof h);
  if (h.e_phoff > size || (size - h.e_phoff) / sizeof(Segment) < h.e_phnum) return SIZE_MAX;
  size_t end = std::max<size_t>(sizeof(Header), h.e_phoff + h.e_phnum * sizeof(Segment));
  for (size_t i = 0; i < h.e_phnum; ++i) {
    Segment seg;
    std::memcpy(&seg, image.data() + h.e_phoff + i * sizeof(Segment), sizeof seg);
    if (seg.p_offset > size || seg.p_filesz > size - seg.p_offset) return SIZE_MAX;
    end = std::max<size_t>(end, seg.p_offset + seg.p_filesz);
  }
  if (h.e_shnum > 0) {
    if (h.e_shoff > size || (size - h.e_shoff) / sizeof(Section) < h.e_shnum) return SIZE_MAX;
    end = std::max<size_t>(end, h.e_shoff + h.e_shnum * sizeof(Section));
  }
  return end;
}

size_t ElfProgramEnd(const std::vector<uint8_t>& image) {
  if (image.size() > EI_CLASS && image[EI_CLASS] == ELFCLASS32)
    return ElfEnd<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(image);
  return ElfEnd<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(image);
}

// Where a Windows program's image ends: past its headers and the file bytes of every section;
// beyond the file when the headers do not fit in it, so that no trailer counts as after it.
size_t PeProgramEnd(const std::vector<uint8_t>& image) {
  constexpr size_t kPeOffsetAt = 0x3C, kCoffSize = 20, kSectionSize = 40;
  size_t pe = ReadLittle32(image.data() + kPeOffsetAt), coff = pe + 4;
  if (coff + kCoffSize > image.size()) return image.size() + 1;
  size_t sections = image[coff + 2] | image[coff + 3] << 8, optional = image[coff + 16] | image[coff + 17] << 8;
  size_t table = coff + kCoffSize + optional, end = table + sections * kSectionSize;
  if (end > image.size()) return image.size() + 1;
  for (size_t i = 0; i < sections; ++i) {
    const uint8_t* s = image.data() + table + i * kSectionSize;
    end = std::max<size_t>(end, size_t{ReadLittle32(s + 20)} + ReadLittle32(s + 16));
  }
  return end;
}

// Whether the image is a page's block element: the block first, its mark in its place.
bool IsPageBlock(const std::vector<uint8_t>& image) {
  return image.size() >= kBlockSize && SameBytes(image, kLocatorOffset, kLocatorMark.data(), kLocatorMark.size());
}

void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

long BodyLines(const std::vector<uint8_t>& text) {
  size_t from = 0;
  if (!text.empty() && (text[0] == kFlagNone || text[0] == kFlagPrinter || text[0] == kFlagFile)) {
    while (from < text.size() && text[from] != kCR) ++from;
    ++from;
  }
  return static_cast<long>(CountLines(TextRecord(text, from)));
}

bool IsElfProgram(const std::vector<uint8_t>& image) {
  static constexpr uint8_t kElf[4] = {0x7F, 'E', 'L', 'F'};
  return image.size() >= 4 && std::memcmp(image.data(), kElf, 4) == 0;
}

bool IsWindowsProgram(const std::vector<uint8_t>& image) {
  constexpr size_t kPeOffsetAt = 0x3C;
  if (image.size() < kPeOffsetAt + 4 || image[0] != 'M' || image[1] != 'Z') return false;
  size_t at = ReadLittle32(image.data() + kPeOffsetAt);
  return at >= kPeOffsetAt + 4 && at <= image.size() - 4 && std::memcmp(image.data() + at, "PE\0\0", 4) == 0;
}

LineIndexOfText CarriedLineIndex(const std::vector<uint8_t>& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  uint32_t first = 1;  // the body's first position, past a header line, as the reader finds it
  if (!text.empty() && (text[0] == kFlagNone || text[0] == kFlagPrinter || text[0] == kFlagFile)) {
    while (first < length && text[first - 1] != kCR) ++first;
    ++first;
  }
  LineIndexOfText index;
  index.entries = {kLargerSentinelValue, first};
  uint32_t n = 1;  // the line that holds position i
  index.codes.assign(IndexCodeBytes(0), 0);
  // Line ends, links and style codes all lie below the blank: the scan skips the rest.
  for (size_t j = NextControl(text, first - 1); j < length; j = NextControl(text, j + 1)) {
    uint8_t c = text[j];
    if (c == kCR) {
      index.entries.push_back(static_cast<uint32_t>(j) + 2);
      ++n;
      index.codes.resize(IndexCodeBytes(n - 1), 0);
    } else if (c == kLinkMarker || IsStyleByte(c)) {
      index.codes[n >> 3] = static_cast<uint8_t>(index.codes[n >> 3] | 1 << (n & 7));
    }
  }
  if (first <= length && text[length - 1] != kCR) {  // a last line without CR ends where one would stand
    index.entries.push_back(length + 1);
    ++n;
  }
  index.lines = n - 1;
  index.codes.resize(IndexCodeBytes(index.lines), 0);
  index.entries.push_back(kLargerSentinelValue);
  return index;
}

void WriteLargerForm(std::vector<uint8_t>& image, size_t start, const std::vector<uint8_t>& text,
                     const BlockOptions& options, bool withIndex) {
  WriteBlock(image, start, {}, options);
  image[start + kLengthAt] = kLargerFormDocLength & 0xFF;
  image[start + kLengthAt + 1] = kLargerFormDocLength >> 8;
  if (withIndex) {
    LineIndexOfText index = CarriedLineIndex(text);
    uint32_t begin = static_cast<uint32_t>(image.size());
    image.resize(IndexEntriesAt(begin), 0);
    for (uint32_t entry : index.entries) PutLittle32(image, entry);
    image.insert(image.end(), index.codes.begin(), index.codes.end());
    PutLittle32(image, index.lines);
    PutLittle32(image, begin);
    image.insert(image.end(), std::begin(kIndexMark), std::end(kIndexMark));
  }
  uint32_t offset = static_cast<uint32_t>(image.size());
  image.insert(image.end(), text.begin(), text.end());
  PutLittle32(image, static_cast<uint32_t>(text.size()));
  PutLittle32(image, offset);
  image.insert(image.end(), std::begin(kTrailerMark), std::end(kTrailerMark));
}

bool HasLargerText(const std::vector<uint8_t>& image) {
  if (image.size() < kTrailerSize || !IsTextTrailer(image.data() + image.size() - kTrailerSize, image.size()))
    return false;
  size_t offset = ReadLittle32(image.data() + image.size() - kTrailerSize + 4);
  if (IsElfProgram(image)) return offset >= ElfProgramEnd(image);
  if (IsWindowsProgram(image)) return offset >= PeProgramEnd(image);
  return IsPageBlock(image) && offset == kBlockSize;  // a .COM never holds one
}

namespace {

// Where the program's own bytes end, for a program that may carry a larger text.
size_t ProgramEnd(const std::vector<uint8_t>& image) {
  if (IsElfProgram(image)) return ElfProgramEnd(image);
  if (IsWindowsProgram(image)) return PeProgramEnd(image);
  return SIZE_MAX;
}

}  // namespace

size_t LargerTextOffset(const std::vector<uint8_t>& image) {
  return ReadLittle32(image.data() + image.size() - kTrailerSize + 4);
}

std::optional<size_t> CarriedIndexStart(const std::vector<uint8_t>& image) {
  if (!HasLargerText(image)) return std::nullopt;
  size_t offset = LargerTextOffset(image);
  uint32_t lines = 0, begin = 0;
  if (offset < kIndexFooterSize || !IsIndexFooter(image.data() + offset - kIndexFooterSize, offset, lines, begin) ||
      begin < ProgramEnd(image))
    return std::nullopt;
  return begin;
}

std::optional<size_t> StrayTrailer(const std::vector<uint8_t>& image) {
  if (image.size() < kTrailerSize || !IsTextTrailer(image.data() + image.size() - kTrailerSize, image.size()) ||
      HasLargerText(image))
    return std::nullopt;
  return ReadLittle32(image.data() + image.size() - kTrailerSize + 4);
}

size_t ProgramSize(const std::vector<uint8_t>& image) {
  if (!HasLargerText(image)) return image.size();
  if (std::optional<size_t> index = CarriedIndexStart(image)) return *index;
  return LargerTextOffset(image);  // a file made before the index was carried
}

int CountMarks(const std::vector<uint8_t>& image) { return static_cast<int>(FindMarks(image).size()); }

std::optional<size_t> FindBlock(const std::vector<uint8_t>& image, std::string& why) {
  std::vector<size_t> marks = FindMarks(image);
  if (marks.empty()) {
    why = "no locator mark: this is not a Tavrin viewer or reader";
    return std::nullopt;
  }
  if (marks.size() > 1) {
    why = "the locator mark occurs " + std::to_string(marks.size()) + " times; a viewer holds it once";
    return std::nullopt;
  }
  // The first test keeps the unsigned subtraction in the second from wrapping round.
  if (marks[0] < kLocatorOffset || marks[0] - kLocatorOffset + kBlockSize > image.size()) {
    why = "the locator mark stands too near the edge of the file for a document block around it";
    return std::nullopt;
  }
  size_t start = marks[0] - kLocatorOffset;
  if (std::string fault = LayoutFault(image, start); !fault.empty()) {
    why = "the bytes around the locator mark are not a document block: " + fault;
    return std::nullopt;
  }
  return start;
}

StoredDocument ReadBlock(const std::vector<uint8_t>& image, size_t start) {
  const uint8_t* b = image.data() + start;
  unsigned length = LoadDocLength(b + kLengthAt);
  StoredDocument doc;
  if (length == kLargerFormDocLength) {
    size_t offset = LargerTextOffset(image);
    doc.text.assign(image.begin() + static_cast<long>(offset), image.end() - kTrailerSize);
    doc.larger = true;
  } else {
    doc.text.assign(b + kTextAt, b + kTextAt + (length - 1));
  }
  doc.printAllowed = b[offsetof(DocumentBlock, PrintAllowed)] != 0;
  doc.fileAllowed = b[offsetof(DocumentBlock, FileAllowed)] != 0;
  doc.margin = b[kMarginAt];
  doc.status = b[offsetof(DocumentBlock, BlockStatusColor)];
  doc.normal = b[offsetof(DocumentBlock, BlockNormalColor)];
  doc.highlight = b[offsetof(DocumentBlock, BlockHighlightColor)];
  return doc;
}

void WriteBlock(std::vector<uint8_t>& image, size_t start, const std::vector<uint8_t>& text,
                const BlockOptions& options) {
  uint8_t* b = image.data() + start;
  // Blanks the whole field first, so that nothing of a longer earlier text is left behind a
  // shorter one.
  std::fill(b + kTextAt, b + kTextAt + kDocTextSize, ' ');
  std::copy(text.begin(), text.end(), b + kTextAt);
  StoreDocLength(b + kLengthAt, static_cast<uint16_t>(text.size() + 1));
  b[kMarginAt] = static_cast<uint8_t>(options.margin);
  b[kMenuCountAt] = 0;
  // Each flag byte becomes 1 only for its own header flag, and 0 otherwise.
  b[offsetof(DocumentBlock, PrintAllowed)] = options.flag == kFlagPrinter;
  b[offsetof(DocumentBlock, FileAllowed)] = options.flag == kFlagFile;
  b[offsetof(DocumentBlock, BlockStatusColor)] = options.status;
  b[offsetof(DocumentBlock, BlockNormalColor)] = options.normal;
  b[offsetof(DocumentBlock, BlockHighlightColor)] = options.highlight;
}

}  // namespace tavrin
