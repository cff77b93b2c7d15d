/*
 * Turns an author's source into a block's text, then writes that text into a viewer image.
 * MakeText comes first, and its result is what MakeReader or MakeReaderImage takes. MakeReader
 * wraps MakeReaderImage between two checks of the program, and both kinds of image, program and
 * web page, end in WriteDocument. Failures of the text go to the diagnostics, those of the image
 * into `why`.
 */
#include "tools/tavrin/generator.h"

#include <algorithm>
#include <memory>

#include "tools/tavrin/input_kind.h"
#include "tools/tavrin/markdown_input.h"
#include "tools/tavrin/notation.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/text_codes.h"
#include "tools/tavrin/viewer_program.h"
#include "tools/tavrin/web_page.h"

namespace tavrin {

MadeText MakeText(std::string_view source, Encoding encoding, const BlockOptions& options, Diagnostics& diagnostics,
                  const TextOptions& textOptions) {
  MadeText made;
  if (!IsTextFile(source, encoding)) {
    diagnostics.Error({}, LooksLikeUtf16(source) ? "not a text file: it reads as UTF-16; convert it with iconv -f "
                                                   "utf-16 -t utf-8"
                                                 : "not a text file");
    made.isText = false;
    return made;
  }
  if (textOptions.markdown) return MakeMarkdownText(source, encoding, options, diagnostics, textOptions);
  NotationOptions notation;
  notation.literal = textOptions.literal;
  // The clamp keeps the width within the row whatever margin was given: a margin of -3 wraps at
  // the full kRowColumns.
  if (textOptions.wrap) notation.wrapWidth = kRowColumns - std::clamp(options.margin, 0, kMaxMargin);
  // Each call of `open` starts a new pass from the first line. The returned closure shares
  // ownership of its SourceLines, so copies of it advance the same position; `source` must outlive
  // them all.
  OpenText open = [&](Diagnostics& sink) {
    auto lines = std::make_shared<SourceLines>(source, encoding, sink, textOptions);
    return [lines](SourceLine& line) { return lines->Next(line); };
  };
  Body body = ParseNotation(open, diagnostics, notation);
  made.usage = CheckLimits(body, options, diagnostics, textOptions.wrap, textOptions.dos, !textOptions.converted);
  // Tested only after CheckLimits, so that a refused text still reports its usage.
  if (diagnostics.HasErrors()) return made;
  made.text = HeaderLine(options);
  made.text.insert(made.text.end(), body.bytes.begin(), body.bytes.end());
  return made;
}

namespace {

// Writes the document into a program image, or into a web page's block element, which holds
// the block and, for a larger text, the text and its trailer after it (`takesLarger`); a
// program carries the text's line index before it, the page's script builds its own.
bool WriteDocument(std::vector<uint8_t>& image, const std::vector<uint8_t>& text, const BlockOptions& options,
                   bool takesLarger, bool pageBlock, std::string& why) {
  std::optional<size_t> start = FindBlock(image, why);
  if (!start) return false;
  if (std::optional<size_t> stray = StrayTrailer(image)) {
    why = "it ends with a larger text's trailer that points back into its program, at byte " + std::to_string(*stray) +
          "; a reader keeps its larger text after its program";
    return false;
  }
  size_t program = ProgramSize(image);
  // Without this bound the resize below could cut the block off. It also guarantees program >=
  // kBlockSize, so the subtraction in the next message cannot wrap around.
  if (*start + kBlockSize > program) {
    why = "its document block lies past the end of its program";
    return false;
  }
  // With the bound above, equality leaves 0 as the only possible start of the block.
  if (pageBlock && program != kBlockSize) {
    why = "its document block element holds " + std::to_string(program - kBlockSize) +
          " bytes after the block that are no larger text";
    return false;
  }
  image.resize(program);  // a reader copied as the viewer keeps no text of its own
  // Both measures count: a short text with too many lines takes the larger form too.
  if (FitsBlock(static_cast<long>(text.size()), BodyLines(text))) {
    WriteBlock(image, *start, text, options);
  } else if (!takesLarger) {
    why = "this viewer holds only a text that fits its block (" + std::to_string(kDocTextSize) + " characters, " +
          std::to_string(kMaxLines) + " lines); a POSIX viewer takes a larger one";
    return false;
  } else {
    WriteLargerForm(image, *start, text, options, !pageBlock);
  }
  // Counted after writing, since the document's own bytes may spell the mark. On this failure
  // `image` is already changed.
  if (CountMarks(image) != 1) {
    why = "the written block would not hold its locator mark exactly once";
    return false;
  }
  return true;
}

}  // namespace

bool MakeReaderImage(std::vector<uint8_t>& image, const std::vector<uint8_t>& text, const BlockOptions& options,
                     std::string& why) {
  if (IsWebPage(image)) {
    std::optional<WebPage> page = SplitWebPage(image, why);
    // Only the block element is edited, so a failure here leaves `image` as it was.
    if (!page || !WriteDocument(page->block, text, options, true, true, why)) return false;
    image = JoinWebPage(*page);
    return true;
  }
  return WriteDocument(image, text, options, IsElfProgram(image) || IsWindowsProgram(image), false, why);
}

bool MakeReader(std::vector<uint8_t>& image, ProgramKind kind, const std::vector<uint8_t>& text,
                const BlockOptions& options, std::string& why, uint16_t* machine) {
  if (!CheckViewerProgram(image, kind, why, machine)) return false;
  if (!MakeReaderImage(image, text, options, why)) return false;
  // `machine` keeps the value from the first check.
  if (!CheckViewerProgram(image, kind, why)) {
    why = "the reader made of it would not be whole: " + why;
    return false;
  }
  return true;
}

}  // namespace tavrin
