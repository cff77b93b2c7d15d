// Build step of the web viewer, run on the build machine:
//   make_page split RAW.wasm OUT.wasm OUT.block
//     takes the document block out of the linked program: its bytes go to OUT.block and are
//     zeroed in OUT.wasm, so that the optimiser drops them from the code's data and the page
//     carries the block once, as text that a generator can find and rewrite;
//   make_page page TEMPLATE.html SCRIPT.js PROGRAM.wasm BLOCK OUT.html
//     writes the page: the template with the block element, the program in base64 and the
//     script put in its place, and in the script the PC keyboard's numbers for the keys that
//     the page takes by name (from host/pc/pc_keyboard.h, so the page never mirrors them).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document/document_block.h"
#include "host/pc/pc_keyboard.h"
#include "tools/tavrin/file_io.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/web_page.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_page: %s\n", message.c_str());
  return 1;
}

bool Read(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string text, why;
  if (!tavrin::ReadWholeFile(path, tavrin::kMaxReaderBytes, text, why)) {
    Fail(why);
    return false;
  }
  bytes.assign(text.begin(), text.end());
  return true;
}

bool Write(const std::string& path, const void* bytes, size_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  out.close();
  if (!out) Fail("cannot write " + path);
  return static_cast<bool>(out);
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = bytes[i] << 16;
    if (i + 1 < bytes.size()) n |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    text += kDigits[n >> 18 & 63];
    text += kDigits[n >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return text;
}

// The program's data segments: where each one's bytes lie in the file and in memory.
struct Segment {
  size_t fileAt, memoryAt, size;
};

bool ReadLeb(const std::vector<uint8_t>& bytes, size_t& at, uint64_t& value, bool isSigned = false) {
  value = 0;
  int shift = 0;
  uint8_t b = 0;
  do {
    if (at >= bytes.size() || shift > 63) return false;
    b = bytes[at++];
    value |= uint64_t{b & 0x7Fu} << shift;
    shift += 7;
  } while (b & 0x80);
  if (isSigned && shift < 64 && (b & 0x40)) value |= ~uint64_t{0} << shift;
  return true;
}

// The active data segments of memory 0 (offsets given as i32.const), or false when the file
// is not a module of that form.
bool DataSegments(const std::vector<uint8_t>& wasm, std::vector<Segment>& segments) {
  static constexpr uint8_t kHeader[] = {0, 'a', 's', 'm', 1, 0, 0, 0};
  if (wasm.size() < 8 || std::memcmp(wasm.data(), kHeader, 8) != 0) return false;
  constexpr uint8_t kDataSection = 11;
  for (size_t at = 8; at < wasm.size();) {
    uint8_t id = wasm[at++];
    uint64_t size;
    if (!ReadLeb(wasm, at, size) || size > wasm.size() - at) return false;
    size_t end = at + size;
    if (id == kDataSection) {
      uint64_t count;
      if (!ReadLeb(wasm, at, count)) return false;
      for (uint64_t i = 0; i < count; ++i) {
        uint64_t flags, offset, length;
        if (!ReadLeb(wasm, at, flags) || flags != 0 || at >= end || wasm[at++] != 0x41) return false;
        if (!ReadLeb(wasm, at, offset, true) || at >= end || wasm[at++] != 0x0B) return false;
        if (!ReadLeb(wasm, at, length) || length > end - at) return false;
        segments.push_back({at, static_cast<size_t>(offset & 0xFFFFFFFF), static_cast<size_t>(length)});
        at += length;
      }
    }
    at = end;
  }
  return true;
}

int Split(const std::string& rawPath, const std::string& wasmPath, const std::string& blockPath) {
  std::vector<uint8_t> wasm;
  if (!Read(rawPath, wasm)) return 1;
  std::vector<Segment> segments;
  if (!DataSegments(wasm, segments)) return Fail(rawPath + ": not a WebAssembly module with plain data segments");
  // The memory as the module starts it: its data segments on zeros.
  size_t top = 0;
  for (const Segment& s : segments) top = std::max(top, s.memoryAt + s.size);
  std::vector<uint8_t> memory(top, 0);
  for (const Segment& s : segments) std::memcpy(memory.data() + s.memoryAt, wasm.data() + s.fileAt, s.size);
  std::string why;
  std::optional<size_t> start = tavrin::FindBlock(memory, why);
  if (!start) return Fail(rawPath + ": " + why);
  if (!Write(blockPath, memory.data() + *start, kBlockSize)) return 1;
  size_t blockEnd = *start + kBlockSize;
  for (const Segment& s : segments) {
    size_t from = std::max(s.memoryAt, *start), to = std::min(s.memoryAt + s.size, blockEnd);
    if (from < to) std::memset(wasm.data() + s.fileAt + (from - s.memoryAt), 0, to - from);
  }
  return Write(wasmPath, wasm.data(), wasm.size()) ? 0 : 1;
}

// The keys that the page takes by their names (KeyboardEvent.key): the browser's name of each
// named key the reader is given. F11 and F12 are the browser's; back tab is Shift with Tab.
struct PageKey {
  const char* name;
  pc::NamedKey key;
};

constexpr PageKey kPageKeys[] = {
    {"ArrowUp", pc::NamedKey::Up},     {"ArrowDown", pc::NamedKey::Down},
    {"ArrowLeft", pc::NamedKey::Left}, {"ArrowRight", pc::NamedKey::Right},
    {"Home", pc::NamedKey::Home},      {"End", pc::NamedKey::End},
    {"PageUp", pc::NamedKey::PgUp},    {"PageDown", pc::NamedKey::PgDn},
    {"Insert", pc::NamedKey::Ins},     {"Delete", pc::NamedKey::Del},
    {"F1", pc::NamedKey::F1},          {"F2", pc::NamedKey::F2},
    {"F3", pc::NamedKey::F3},          {"F4", pc::NamedKey::F4},
    {"F5", pc::NamedKey::F5},          {"F6", pc::NamedKey::F6},
    {"F7", pc::NamedKey::F7},          {"F8", pc::NamedKey::F8},
    {"F9", pc::NamedKey::F9},          {"F10", pc::NamedKey::F10},
};

std::string Number(int n) { return std::to_string(n); }

// The script's object of the PC keyboard's numbers: the named keys by the browser's names,
// back tab and the modifier bits.
std::string PcKeysObject() {
  std::string named;
  for (const PageKey& k : kPageKeys)
    named += (named.empty() ? "" : ",") + std::string(k.name) + ":" + Number(static_cast<int>(k.key));
  return "{kNamed:{" + named + "},kBackTab:" + Number(static_cast<int>(pc::NamedKey::BackTab)) +
         ",kShift:" + Number(pc::kShift) + ",kAlt:" + Number(pc::kAlt) + ",kCtrl:" + Number(pc::kCtrl) + "}";
}

// Replaces the one placeholder `name` in `page` by `value`.
bool Put(std::string& page, const std::string& name, const std::string& value) {
  size_t at = page.find(name);
  if (at == std::string::npos || page.find(name, at + 1) != std::string::npos) {
    Fail("the template must hold " + name + " once");
    return false;
  }
  page.replace(at, name.size(), value);
  return true;
}

int Page(const std::string& templatePath, const std::string& scriptPath, const std::string& wasmPath,
         const std::string& blockPath, const std::string& outPath) {
  std::vector<uint8_t> templateBytes, script, wasm, block;
  if (!Read(templatePath, templateBytes) || !Read(scriptPath, script) || !Read(wasmPath, wasm) ||
      !Read(blockPath, block))
    return 1;
  std::string code(script.begin(), script.end());
  if (code.find("</script") != std::string::npos) return Fail(scriptPath + " must not hold </script");
  if (block.size() != kBlockSize) return Fail(blockPath + " is not a document block");
  std::string page(templateBytes.begin(), templateBytes.end());
  if (code.find("@BLOCK@") != std::string::npos) return Fail(scriptPath + " must not hold @BLOCK@");
  // The block goes in last, so that no text of its document is taken for a placeholder.
  std::string blockElement =
      std::string(tavrin::kWebBlockOpen) + tavrin::EncodeBlockText(block) + tavrin::kWebBlockClose;
  if (!Put(page, "@CODE@", Base64(wasm)) || !Put(page, "@SCRIPT@", code) || !Put(page, "@PC_KEYS@", PcKeysObject()) ||
      !Put(page, "@BLOCK@", blockElement))
    return 1;
  std::vector<uint8_t> bytes(page.begin(), page.end());
  std::string why;
  if (!tavrin::SplitWebPage(bytes, why)) return Fail(outPath + ": " + why);
  return Write(outPath, page.data(), page.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "split") return Split(args[1], args[2], args[3]);
  if (args.size() == 6 && args[0] == "page") return Page(args[1], args[2], args[3], args[4], args[5]);
  return Fail("usage: make_page split RAW.wasm OUT.wasm OUT.block | page TEMPLATE SCRIPT WASM BLOCK OUT");
}
