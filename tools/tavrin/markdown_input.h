// An author's Markdown (CommonMark with GitHub's tables, strikethrough, autolinks and task
// lists) made into the notation and from there into the reader's text, every message placed
// in the Markdown file.
#pragma once
#include <string_view>

#include "tools/tavrin/checks.h"
#include "tools/tavrin/diagnostics.h"
#include "tools/tavrin/generator.h"
#include "tools/tavrin/source_text.h"
#include "tools/tavrin/text_options.h"

namespace tavrin {

// True for a file name that ends in ".md" or ".markdown" (in any case).
bool IsMarkdownName(std::string_view path);

// The notation that a Markdown text becomes, as `tavrin extract` gives it back from the reader
// made of it; `title` gets the first level-1 heading. Messages about the Markdown itself go to
// `diagnostics`, with the places of the Markdown file.
std::string ConvertMarkdown(std::string_view source, int width, const TextOptions& textOptions,
                            Diagnostics& diagnostics, std::string* title = nullptr);

// MakeText for a Markdown source: converted to the notation (lines of the row's width less the
// margin), then made and checked as any text, the messages of every step at their places in
// the Markdown file. The first level-1 heading is the title unless the options give one.
MadeText MakeMarkdownText(std::string_view source, Encoding encoding, const BlockOptions& options,
                          Diagnostics& diagnostics, const TextOptions& textOptions);

}  // namespace tavrin
