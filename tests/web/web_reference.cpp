// What the test host shows for a web page's document and a key script, for the page tests to
// compare with what the page shows in the browser:
//   web_reference PAGE.html [--param TEXT]... KEY...
//   web_reference --codes KEY...
// runs the system on the test host with the page's document block, in the working directory
// (where an export is written), and prints one JSON object per line: each screen at a wait
// for a key or at the start of a pause ({"kind", "rows", "attrs", "cursor"}), then
// {"exit", "printer"}; with --codes, the PC code (scan << 8 | character) of each key. Keys: up down left right home end
// pgup pgdn ins del f1..f10 esc enter bksp tab shift-tab, alt-X, and alt-, ctrl- or shift- with a named key
// (ctrl-pgdn), and c:X for the typed character X.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/cp437.h"
#include "codepage/utf8.h"
#include "document/document_block.h"
#include "document/larger_text.h"
#include "host/pc/pc_keyboard.h"
#include "host/script/script_host.h"
#include "tools/tavrin/reader_image.h"
#include "tools/tavrin/web_page.h"

namespace {

using pc::NamedKey;

bool NamedKeyOf(const std::string& name, NamedKey& key) {
  static const struct {
    const char* name;
    NamedKey key;
  } kNames[] = {
      {"up", NamedKey::Up},     {"down", NamedKey::Down}, {"left", NamedKey::Left}, {"right", NamedKey::Right},
      {"home", NamedKey::Home}, {"end", NamedKey::End},   {"pgup", NamedKey::PgUp}, {"pgdn", NamedKey::PgDn},
      {"ins", NamedKey::Ins},   {"del", NamedKey::Del},   {"f1", NamedKey::F1},     {"f2", NamedKey::F2},
      {"f3", NamedKey::F3},     {"f4", NamedKey::F4},     {"f5", NamedKey::F5},     {"f6", NamedKey::F6},
      {"f7", NamedKey::F7},     {"f8", NamedKey::F8},     {"f9", NamedKey::F9},     {"f10", NamedKey::F10}};
  for (const auto& n : kNames)
    if (name == n.name) {
      key = n.key;
      return true;
    }
  return false;
}

bool KeyOf(const std::string& token, script::Key& key) {
  pc::TypedKey decoded;
  NamedKey named;
  if (token.rfind("c:", 0) == 0 && token.size() > 2) {
    char32_t c = 0;
    if (DecodeUtf8(token.substr(2), 0, c) == 0) return false;
    if (c < 0x80) {
      decoded = pc::PcKeyOfByte(static_cast<uint8_t>(c));
    } else {
      int code = Cp437OfGlyph(c);
      if (code < 0x80) return false;
      decoded = {pc::KeyEvent::Key, 0, static_cast<uint8_t>(code)};
    }
  } else if (token == "esc") {
    decoded = pc::PcKeyOfByte(27);
  } else if (token == "enter") {
    decoded = pc::PcKeyOfByte(13);
  } else if (token == "bksp") {
    decoded = pc::PcKeyOfByte(8);
  } else if (token == "tab") {
    decoded = pc::PcKeyOfByte(9);
  } else if (token == "shift-tab") {
    decoded = pc::PcKeyOf(NamedKey::BackTab, 0);
  } else if (token.rfind("alt-", 0) == 0 && token.size() == 5) {
    decoded = pc::PcAltKeyOf(static_cast<uint8_t>(token[4]));
  } else if (token.rfind("alt-", 0) == 0 && NamedKeyOf(token.substr(4), named)) {
    decoded = pc::PcKeyOf(named, pc::kAlt);
  } else if (token.rfind("ctrl-", 0) == 0 && NamedKeyOf(token.substr(5), named)) {
    decoded = pc::PcKeyOf(named, pc::kCtrl);
  } else if (token.rfind("shift-", 0) == 0 && NamedKeyOf(token.substr(6), named)) {
    decoded = pc::PcKeyOf(named, pc::kShift);
  } else if (NamedKeyOf(token, named)) {
    decoded = pc::PcKeyOf(named, 0);
  } else {
    return false;
  }
  key = script::Key{decoded.scan, decoded.character};
  return true;
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Hex(uint8_t b) {
  static constexpr char kHex[] = "0123456789abcdef";
  return {kHex[b >> 4], kHex[b & 15]};
}

void PrintScreen(const char* kind) {
  const pc::Machine& m = pc::TheMachine();
  std::string line = std::string("{\"kind\":\"") + kind + "\",\"rows\":[";
  for (int r = 0; r < pc::kRows; ++r) {
    std::string text;
    for (int c = 0; c < pc::kColumns; ++c) {
      char32_t g = Cp437ToUnicode(pc::CellChar(m, c, r));
      AppendUtf8(text, g == 0 ? U' ' : g);
    }
    line += (r ? "," : "") + Json(text);
  }
  line += "],\"attrs\":[";
  for (int r = 0; r < pc::kRows; ++r) {
    std::string attrs;
    for (int c = 0; c < pc::kColumns; ++c) attrs += Hex(pc::CellAttr(m, c, r));
    line += (r ? "," : "") + Json(attrs);
  }
  line += "],\"cursor\":";
  line +=
      pc::CursorVisible(m) ? "[" + std::to_string(m.cursorColumn) + "," + std::to_string(m.cursorRow) + "]" : "null";
  std::printf("%s}\n", line.c_str());
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "web_reference: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: web_reference PAGE.html [--param TEXT]... KEY... | --codes KEY...");
  if (std::strcmp(argv[1], "--codes") == 0) {
    std::string codes = "[";
    for (int i = 2; i < argc; ++i) {
      script::Key key;
      if (!KeyOf(argv[i], key)) return Fail(std::string("not a key: ") + argv[i]);
      codes += (i > 2 ? "," : "") + std::to_string(key.scan << 8 | key.character);
    }
    std::printf("%s]\n", codes.c_str());
    return 0;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  std::string why;
  std::optional<tavrin::WebPage> page = tavrin::SplitWebPage({bytes.begin(), bytes.end()}, why);
  if (!page) return Fail(std::string(argv[1]) + ": " + why);
  if (page->block.size() < kBlockSize) return Fail("the page's block has the wrong size");

  script::Reset(pc::Adapter::Vga);
  std::memcpy(&Block(), page->block.data(), kBlockSize);
  // A larger text follows the block in the element: the host gives it as the page does.
  if (tavrin::HasLargerText(page->block)) {
    size_t at = tavrin::ProgramSize(page->block);
    script::SetLargerText(std::string(page->block.begin() + static_cast<long>(at), page->block.end() - kTrailerSize));
  } else {
    script::SetLargerText("", false);
  }
  int first = 2;
  std::vector<std::string> params;
  for (; first + 1 < argc && std::strcmp(argv[first], "--param") == 0; first += 2) params.push_back(argv[first + 1]);
  if (!params.empty()) script::SetArguments(params);
  for (int i = first; i < argc; ++i) {
    script::Key key;
    if (!KeyOf(argv[i], key)) return Fail(std::string("not a key: ") + argv[i]);
    script::QueueKey(key);
  }
  script::SetOnKeyWait([] { PrintScreen("key"); });
  script::SetOnPause([] { PrintScreen("pause"); });
  int code = script::RunProgram();
  if (code >= 0) PrintScreen("exit");
  std::string printer;
  for (char c : script::PrinterBytes()) printer += Hex(static_cast<uint8_t>(c));
  std::printf("{\"exit\":%d,\"printer\":\"%s\"}\n", code, printer.c_str());
  return 0;
}
