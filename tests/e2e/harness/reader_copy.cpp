// Reader copies with a rewritten document block.
#include "tests/e2e/harness/reader_copy.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace e2e {
namespace {

const char kMark[] = {5, 'Z', 'Z', 'Z', 'Z', 'Z'};

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Offset of the block in the file, or npos with the reason.
size_t FindBlock(const std::string& file, std::string& error) {
  std::string mark(kMark, sizeof kMark);
  size_t at = file.find(mark);
  if (at == std::string::npos) {
    error = "no locator mark";
    return std::string::npos;
  }
  if (file.find(mark, at + 1) != std::string::npos) {
    error = "more than one locator mark";
    return std::string::npos;
  }
  if (at < kLocatorOffset || at - kLocatorOffset + sizeof(DocumentBlock) > file.size()) {
    error = "the block does not fit around the mark";
    return std::string::npos;
  }
  return at - kLocatorOffset;
}

// Reads the reader's file and finds its block; npos with the reason when either fails.
size_t LoadReader(const std::string& reader, std::string& file, std::string& error) {
  if (!ReadFile(reader, file)) {
    error = "cannot read " + reader;
    return std::string::npos;
  }
  return FindBlock(file, error);
}

}  // namespace

bool ReadBlock(const std::string& reader, DocumentBlock& block, std::string& error) {
  std::string file;
  size_t at = LoadReader(reader, file, error);
  if (at == std::string::npos) return false;
  std::memcpy(&block, file.data() + at, sizeof block);
  return true;
}

bool WriteReaderCopy(const std::string& reader, const std::string& copy, const DocumentBlock& block,
                     std::string& error) {
  std::string file;
  size_t at = LoadReader(reader, file, error);
  if (at == std::string::npos) return false;
  std::memcpy(file.data() + at, &block, sizeof block);
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    error = "cannot write " + copy;
    return false;
  }
  chmod(copy.c_str(), 0755);
  return true;
}

bool WriteReaderWith(const std::string& reader, const std::string& copy, const Document& document,
                     std::string& error) {
  DocumentBlock block;
  if (!ReadBlock(reader, block, error)) return false;
  if (document.text.size() >= kDocTextSize) {
    error = "document too long";
    return false;
  }
  std::memset(block.DocText, 0, sizeof block.DocText);
  std::memcpy(block.DocText, document.text.data(), document.text.size());
  uint16_t length = static_cast<uint16_t>(document.text.size() + 1);
  block.DocLength[0] = static_cast<uint8_t>(length & 0xFF);
  block.DocLength[1] = static_cast<uint8_t>(length >> 8);
  block.LeftMargin = document.margin;
  block.BlockNormalColor = document.normal;
  block.BlockHighlightColor = document.highlight;
  block.BlockStatusColor = document.status;
  return WriteReaderCopy(reader, copy, block, error);
}

}  // namespace e2e
