// The generator's two halves as the commands use them: an author's text made into the
// block's text with every check run, and a viewer image made into a reader image.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tavrin/checks.h"
#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/source_text.h"
#include "tools/tavrin/text_options.h"
#include "tools/tavrin/viewer_program.h"

namespace tavrin {

struct MadeText {
  std::vector<uint8_t> text;  // header line and body, as DocText holds it; empty when refused
  Usage usage;                // measured whether or not the text was refused
  bool isText = true;         // false: refused at once as no text file, nothing measured
};

// Maps, parses, folds and checks the source; the text is refused when `diagnostics` holds
// any error afterwards, counting those it held before (from the command line). A file that
// is no text at all gets the one error "not a text file".
MadeText MakeText(std::string_view source, Encoding encoding, const BlockOptions& options, Diagnostics& diagnostics,
                  const TextOptions& textOptions = {});

// Rewrites the block of the viewer image with the text and options: a text that fits the
// block goes into it, a larger one after the program (the larger form, which an ELF viewer
// and a web page take: the page keeps it in its block element, after the block). A reader given as the viewer loses its
// own larger text first. False with the reason in `why` when the image has no valid block, when a larger text meets a
// viewer that cannot take it, or when the result would not hold its mark once.
bool MakeReaderImage(std::vector<uint8_t>& image, const std::vector<uint8_t>& text, const BlockOptions& options,
                     std::string& why);

// `tavrin make`'s work on a viewer file: the file checked as a program of `kind`
// (CheckViewerProgram, the ELF processor in `machine`), the document written into it
// (MakeReaderImage), and the reader checked again as it will be written. False with the reason
// in `why`; `image` is then of no use.
bool MakeReader(std::vector<uint8_t>& image, ProgramKind kind, const std::vector<uint8_t>& text,
                const BlockOptions& options, std::string& why, uint16_t* machine = nullptr);

}  // namespace tavrin
