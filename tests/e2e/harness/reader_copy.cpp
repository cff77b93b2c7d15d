// Reader copies with a rewritten document block.
#include "tests/e2e/harness/reader_copy.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "tools/tavrin/file_io.h"
#include "tools/tavrin/reader_image.h"

namespace e2e {
namespace {

// Reads the reader's file and finds its block as the generator does; npos with the reason
// when either fails.
size_t LoadReader(const std::string& reader, std::vector<uint8_t>& file, std::string& error) {
  std::string bytes;
  if (!tavrin::ReadWholeFile(reader, tavrin::kMaxReaderBytes, bytes, error)) return std::string::npos;
  file.assign(bytes.begin(), bytes.end());
  std::optional<size_t> at = tavrin::FindBlock(file, error);
  return at ? *at : std::string::npos;
}

}  // namespace

// Copies the block's bytes out of the loaded file; on failure `block` keeps what it held.
bool ReadBlock(const std::string& reader, DocumentBlock& block, std::string& error) {
  std::vector<uint8_t> file;
  size_t at = LoadReader(reader, file, error);
  if (at == std::string::npos) return false;
  // A byte copy, because the offset in the file need not suit the alignment of DocumentBlock.
  std::memcpy(&block, file.data() + at, sizeof block);
  return true;
}

// Loads the reader afresh and overwrites just the block's bytes, so the copy has the reader's size
// and every other byte unchanged.
bool WriteReaderCopy(const std::string& reader, const std::string& copy, const DocumentBlock& block,
                     std::string& error) {
  std::vector<uint8_t> file;
  size_t at = LoadReader(reader, file, error);
  if (at == std::string::npos) return false;
  std::memcpy(file.data() + at, &block, sizeof block);
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  // Tested after close(), which flushes the stream: a write that fails only then still counts.
  if (!out) {
    error = "cannot write " + copy;
    return false;
  }
  chmod(copy.c_str(), 0755);
  return true;
}

// Starts from the reader's own block, so fields not set here keep the reader's values.
bool WriteReaderWith(const std::string& reader, const std::string& copy, const Document& document, std::string& error) {
  DocumentBlock block;
  if (!ReadBlock(reader, block, error)) return false;
  // Strictly shorter than kDocTextSize, as the stored length is one more than the text's.
  if (document.text.size() >= kDocTextSize) {
    error = "document too long";
    return false;
  }
  // Cleared first, or a shorter text would be followed by the rest of the reader's own.
  std::memset(block.DocText, 0, sizeof block.DocText);
  std::memcpy(block.DocText, document.text.data(), document.text.size());
  // A text of 5 bytes stores 6; the 16-bit cast loses nothing while kDocTextSize is at most 65535.
  StoreDocLength(block.DocLength, static_cast<uint16_t>(document.text.size() + 1));
  block.LeftMargin = document.margin;
  block.BlockNormalColor = document.normal;
  block.BlockHighlightColor = document.highlight;
  block.BlockStatusColor = document.status;
  return WriteReaderCopy(reader, copy, block, error);
}

}  // namespace e2e
