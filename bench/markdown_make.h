// `tavrin make` of a mebibyte of Markdown: its time and its peak memory per input byte.
#pragma once
#include <string>
#include <vector>

namespace markdownbench {

// The words of the benchmark's lines, in order.
std::vector<std::string> WordsOf(const std::vector<std::string>& lines);

// A README-like Markdown text of exactly `size` bytes from the benchmark's words: sections
// with headings, paragraphs with emphasis, code and links in and out, lists, tables, code
// blocks and quotes.
std::string MarkdownText(const std::vector<std::string>& words, size_t size);

// Makes a reader of that text `runs` times in `dir` and gives the table of the figures for
// docs/performance.md; `met` is false when a target is missed or the make fails.
std::string RunMarkdownMake(const std::string& tavrin, const std::vector<std::string>& words, const std::string& dir,
                            int runs, bool& met);

}  // namespace markdownbench
