// libFuzzer over the files that `tavrin extract` and `tavrin make --viewer` take: this
// machine's ELF viewer, the DOS viewer's .COM and the web viewer's page as they are built, or
// readers made of them (a block text, a larger text after the program), crafted by the input:
// bytes overwritten, the file cut, bytes appended, a larger text's trailer appended that
// points anywhere (a page's edits go into its block element). Each file is extracted, and made
// into a reader for every kind of target, with a block text and with a larger one. Nothing may
// read or write out of bounds (AddressSanitizer, the library's bounds checks); a reader
// that make writes must give its text back, keep the file's bytes before its block, and keep
// its block whole in its program.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document/document_block.h"
#include "document/larger_text.h"
#include "tests/fuzz/session/choices.h"
#include "tools/tavrin/checks.h"
#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/extract.h"
#include "tools/tavrin/generator.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/viewer_program.h"
#include "tools/tavrin/web_page.h"

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "\nviewer file fuzzer: %s\n", what.c_str());
  std::abort();
}

Bytes Load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) Fail(std::string("cannot read ") + path);
  return bytes;
}

// A document's block text, made as tavrin make makes it.
Bytes Text(const std::string& source) {
  tavrin::Diagnostics diagnostics;
  tavrin::MadeText made = tavrin::MakeText(source, tavrin::Encoding::Utf8, {}, diagnostics);
  if (diagnostics.HasErrors()) Fail("the fuzzer's own document is refused");
  return made.text;
}

struct Texts {
  Bytes small = Text("A line of the document\n{b}bold{/b} and a {@1} link\n");
  Bytes larger = Text([] {
    std::string s;
    for (int n = 1; n <= 1500; ++n) s += "Line " + std::to_string(n) + " of a text larger than the block\n";
    return s;
  }());
};

const Texts& TheTexts() {
  static const Texts texts;
  return texts;
}

struct Base {
  Bytes file;
  tavrin::ProgramKind kind;
};

// The viewers as built, and readers made of them with each text that their kind takes.
const std::vector<Base>& Bases() {
  static const std::vector<Base> bases = [] {
    std::vector<Base> list;
    const std::pair<const char*, tavrin::ProgramKind> viewers[] = {
        {TAVRIN_FUZZ_ELF_VIEWER, tavrin::ProgramKind::Elf},
        {TAVRIN_FUZZ_DOS_VIEWER, tavrin::ProgramKind::DosCom},
        {TAVRIN_FUZZ_WEB_VIEWER, tavrin::ProgramKind::WebPage},
    };
    for (const auto& [path, kind] : viewers) {
      Bytes viewer = Load(path);
      list.push_back({viewer, kind});
      for (const Bytes* text : {&TheTexts().small, &TheTexts().larger}) {
        if (kind == tavrin::ProgramKind::DosCom && text == &TheTexts().larger) continue;
        Bytes reader = viewer;
        std::string why;
        if (!tavrin::MakeReader(reader, kind, *text, {}, why)) Fail("a built viewer is refused: " + why);
        list.push_back({reader, kind});
      }
    }
    return list;
  }();
  return bases;
}

void PutLittle32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A place in a file of `size` bytes: anywhere, near the block, near the end, or near where
// the file's larger text or the block element's block would end.
size_t Place(fuzz::Choices& c, const Bytes& file) {
  size_t size = file.size();
  std::string why;
  size_t block = tavrin::FindBlock(file, why).value_or(0);
  size_t near;
  switch (c.Below(4)) {
    case 0: return c.Below(static_cast<uint32_t>(size + 1));
    case 1: near = block; break;
    case 2: near = block + kBlockSize; break;
    default: near = size; break;
  }
  long at = static_cast<long>(near) + static_cast<long>(c.Below(65)) - 32;
  return static_cast<size_t>(std::clamp<long>(at, 0, static_cast<long>(size)));
}

// One edit of the input's: overwrite, cut, append, or a trailer appended.
void Edit(fuzz::Choices& c, Bytes& file) {
  switch (c.Weighted({3, 1, 1, 4, 2})) {
    case 0: {  // a few bytes overwritten
      size_t at = Place(c, file);
      for (uint32_t n = c.Between(1, 8); n > 0 && at < file.size(); --n, ++at)
        file[at] = static_cast<uint8_t>(c.Below(256));
      break;
    }
    case 1: file.resize(Place(c, file)); break;
    case 2:
      for (uint32_t n = c.Between(1, 40); n > 0; --n) file.push_back(static_cast<uint8_t>(c.Below(256)));
      break;
    case 3: {  // a trailer whose text would start at a place in the file: length and offset agree
      size_t offset = Place(c, file);
      size_t at = file.size();
      file.resize(at + kTrailerSize);
      PutLittle32(file, at, static_cast<uint32_t>(at - offset));
      PutLittle32(file, at + 4, static_cast<uint32_t>(offset));
      std::copy(std::begin(kTrailerMark), std::end(kTrailerMark), file.begin() + static_cast<long>(at) + 8);
      break;
    }
    default: {  // a trailer of any length and offset
      size_t at = file.size();
      file.resize(at + kTrailerSize);
      PutLittle32(file, at, c.Below(kLargerTextSize + 2));
      PutLittle32(file, at + 4, static_cast<uint32_t>(Place(c, file)));
      std::copy(std::begin(kTrailerMark), std::end(kTrailerMark), file.begin() + static_cast<long>(at) + 8);
    }
  }
}

// What tavrin extract does with the file; what it reads lies in the file.
void Extract(const Bytes& file) {
  Bytes image = file;
  std::string why;
  if (tavrin::IsWebPage(image)) {
    std::optional<tavrin::WebPage> page = tavrin::SplitWebPage(image, why);
    if (!page) return;
    image = std::move(page->block);
  }
  std::optional<size_t> start = tavrin::FindBlock(image, why);
  if (!start) return;
  tavrin::StoredDocument stored = tavrin::ReadBlock(image, *start);
  if (stored.text.size() > image.size()) Fail("extract read more text than the file holds");
  tavrin::ExtractDocument(stored, tavrin::Encoding::Cp437);
}

// The block text or larger text of a made reader, and the image its block is in.
Bytes Readback(const Bytes& reader, Bytes& image, size_t& start) {
  image = reader;
  std::string why;
  if (tavrin::IsWebPage(image)) {
    std::optional<tavrin::WebPage> page = tavrin::SplitWebPage(image, why);
    if (!page) Fail("a made page does not split: " + why);
    image = std::move(page->block);
  }
  std::optional<size_t> found = tavrin::FindBlock(image, why);
  if (!found) Fail("a made reader has no block: " + why);
  start = *found;
  return tavrin::ReadBlock(image, start).text;
}

void Make(const Bytes& file, tavrin::ProgramKind kind, const Bytes& text) {
  Bytes reader = file;
  std::string why;
  if (!tavrin::MakeReader(reader, kind, text, {}, why)) return;
  Bytes image, given;
  size_t start = 0, givenStart = 0;
  if (Readback(reader, image, start) != text) Fail("a made reader does not give its text back");
  // What the block lies in is the file given, up to the block, and holds the block whole.
  std::string whyGiven;
  if (tavrin::IsWebPage(file)) {
    std::optional<tavrin::WebPage> page = tavrin::SplitWebPage(file, whyGiven);
    if (!page) Fail("make took a page that does not split");
    given = std::move(page->block);
  } else {
    given = file;
  }
  givenStart = tavrin::FindBlock(given, whyGiven).value_or(SIZE_MAX);
  if (givenStart != start) Fail("the made reader's block is not where the viewer's was");
  if (!std::equal(image.begin(), image.begin() + static_cast<long>(start), given.begin()))
    Fail("the made reader differs from the viewer before its block");
  if (tavrin::ProgramSize(image) < start + kBlockSize) Fail("the made reader's program ends inside its block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Base>& bases = Bases();
  fuzz::Choices c(data, size);
  const Base& base = bases[c.Below(static_cast<uint32_t>(bases.size()))];
  Bytes file = base.file;
  bool intoBlock = base.kind == tavrin::ProgramKind::WebPage && c.Percent(80);
  std::string why;
  std::optional<tavrin::WebPage> page;
  if (intoBlock) page = tavrin::SplitWebPage(file, why);
  Bytes& edited = page ? page->block : file;
  for (uint32_t n = c.Between(1, 4); n > 0; --n) Edit(c, edited);
  if (page) file = tavrin::JoinWebPage(*page);
  Extract(file);
  for (tavrin::ProgramKind kind : {tavrin::ProgramKind::Elf, tavrin::ProgramKind::DosCom, tavrin::ProgramKind::WebPage})
    for (const Bytes* text : {&TheTexts().small, &TheTexts().larger}) Make(file, kind, *text);
  return 0;
}
