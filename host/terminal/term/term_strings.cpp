// The tables of filled-in strings, sized for the screen and filled on first use.
#include "host/terminal/term/term_strings.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "host/terminal/term/term_format.h"

namespace terminal {

namespace {

const std::string& CapabilityOf(const Capabilities& caps, ParamCap which) {
  switch (which) {
    case ParamCap::Cup: return caps.cup;
    case ParamCap::Csr: return caps.csr;
    case ParamCap::Hpa: return caps.hpa;
    case ParamCap::Vpa: return caps.vpa;
    case ParamCap::Cuf: return caps.cuf;
    case ParamCap::Cub: return caps.cub;
    case ParamCap::Ech: return caps.ech;
    case ParamCap::Indn: return caps.indn;
    case ParamCap::Rin: return caps.rin;
    case ParamCap::Il: return caps.il;
    case ParamCap::Dl: return caps.dl;
    case ParamCap::Setaf: return caps.setaf;
    case ParamCap::Setab: return caps.setab;
    case ParamCap::Setf: return caps.setf;
    case ParamCap::Setb: return caps.setb;
    case ParamCap::Rep: return caps.rep;
    case ParamCap::Count: break;
  }
  return caps.cup;
}

template <typename Word>
Word Load(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// True when a[0..n) and b[0..n) hold the same bytes; the short strings of a terminal by two
// loads from each end, which overlap.
bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8 && n <= 16)
    return Load<uint64_t>(a) == Load<uint64_t>(b) && Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
  if (n >= 4 && n < 8)
    return Load<uint32_t>(a) == Load<uint32_t>(b) && Load<uint32_t>(a + n - 4) == Load<uint32_t>(b + n - 4);
  return std::memcmp(a, b, n) == 0;
}

}  // namespace

TermStrings::TermStrings(const Capabilities& caps, int rows, int columns)
    : name_(caps.name), rows_(rows), columns_(columns) {
  for (int i = 0; i < static_cast<int>(ParamCap::Count); ++i) {
    capabilities_[i] = CapabilityOf(caps, static_cast<ParamCap>(i));
    if (static_cast<ParamCap>(i) != ParamCap::Rep) forms_[i] = FormOf(capabilities_[i]);  // rep's 1st is a character
  }
  auto size = [&](ParamCap which, int p1Values, int p2Values) {
    Table& t = tables_[static_cast<int>(which)];
    t.width = p2Values;
    t.size = p1Values * p2Values;
  };
  size(ParamCap::Cup, rows, columns);
  size(ParamCap::Csr, rows, rows);
  for (ParamCap c : {ParamCap::Hpa, ParamCap::Cuf, ParamCap::Cub, ParamCap::Ech, ParamCap::Rep})
    size(c, columns + 1, 1);
  for (ParamCap c : {ParamCap::Vpa, ParamCap::Indn, ParamCap::Rin, ParamCap::Il, ParamCap::Dl}) size(c, rows + 1, 1);
  for (ParamCap c : {ParamCap::Setaf, ParamCap::Setab, ParamCap::Setf, ParamCap::Setb}) size(c, 256, 1);
}

// Asked before every frame: the strings compared by length first, most differ there.
bool TermStrings::For(const Capabilities& caps, int rows, int columns) const {
  if (rows != rows_ || columns != columns_ || caps.name != name_) return false;
  static constexpr std::string Capabilities::*kFields[] = {
      &Capabilities::cup,   &Capabilities::csr,  &Capabilities::hpa,  &Capabilities::vpa,
      &Capabilities::cuf,   &Capabilities::cub,  &Capabilities::ech,  &Capabilities::indn,
      &Capabilities::rin,   &Capabilities::il,   &Capabilities::dl,   &Capabilities::setaf,
      &Capabilities::setab, &Capabilities::setf, &Capabilities::setb, &Capabilities::rep,
  };
  static_assert(std::size(kFields) == static_cast<size_t>(ParamCap::Count), "one field for each string");
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const std::string &kept = capabilities_[i], &now = caps.*kFields[i];
    if (kept.size() != now.size() || !SameBytes(kept.data(), now.data(), kept.size())) return false;
  }
  return true;
}

const std::string& TermStrings::Capability(ParamCap which) const { return capabilities_[static_cast<int>(which)]; }

namespace {

constexpr size_t kLongestForm = 64;  // a longer capability is Param's, as any other form

}  // namespace

TermStrings::DecimalForm TermStrings::FormOf(const std::string& s) {
  DecimalForm form;
  if (s.empty() || s.size() > kLongestForm || s.find("$<") != std::string::npos) return form;  // padding: Param's
  int added = 0;
  size_t start = 0;  // of the text not yet in a piece
  std::string_view text(s);
  for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
    bool count = text.compare(at, 2, "%i") == 0;  // the parameters counted from 1, once however often
    bool number = text.compare(at, 5, "%p1%d") == 0 || text.compare(at, 5, "%p2%d") == 0;
    if ((!count && !number) || form.count + 1 >= static_cast<int>(std::size(form.pieces))) return form;
    int8_t parameter = number ? static_cast<int8_t>(text[at + 2] - '1') : -1;
    form.pieces[form.count++] = DecimalForm::Piece{static_cast<uint16_t>(start), static_cast<uint16_t>(at - start),
                                                   parameter, static_cast<int8_t>(added)};
    if (count) added = 1;
    start = at += count ? 2 : 5;
  }
  form.pieces[form.count++] =
      DecimalForm::Piece{static_cast<uint16_t>(start), static_cast<uint16_t>(s.size() - start), -1, 0};
  form.usable = true;
  return form;
}

// The decimal form's text and the numbers' digits.
size_t TermStrings::FormLength(ParamCap which, int p1, int p2) const {
  const DecimalForm& form = forms_[static_cast<int>(which)];
  size_t length = 0;
  for (int i = 0; i < form.count; ++i) {
    const DecimalForm::Piece& piece = form.pieces[i];
    length += piece.length;
    if (piece.parameter < 0) continue;
    int v = (piece.parameter == 0 ? p1 : p2) + piece.added;
    uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    length += v < 0 ? 2 : 1;
    while (magnitude >= 10) ++length, magnitude /= 10;
  }
  return length;
}

// A length asked for the first time, or outside the tables: from the string when it is filled
// in, else from its form, else the string is filled in.
size_t TermStrings::Measure(ParamCap which, int p1, int p2) {
  Table& t = tables_[static_cast<int>(which)];
  int index = p1 * t.width + p2;
  bool inTable = p1 >= 0 && p2 >= 0 && p2 < t.width && index < t.size;
  const std::string* filled = inTable ? t.Entry(index) : nullptr;
  size_t length = filled != nullptr                        ? filled->size()
                  : forms_[static_cast<int>(which)].usable ? FormLength(which, p1, p2)
                                                           : Fill(which, p1, p2).size();
  if (inTable && length < UINT8_MAX) {
    if (t.lengths == nullptr) t.lengths.reset(new uint8_t[static_cast<size_t>(t.size)]());
    t.lengths[index] = static_cast<uint8_t>(length + 1);
  }
  return length;
}

// Rep repeats a character: its first parameter is the blank, its second the count.
std::string TermStrings::Filled(ParamCap which, int p1, int p2) const {
  if (which == ParamCap::Rep) return Param(Capability(which), ' ', p1);
  const DecimalForm& form = forms_[static_cast<int>(which)];
  if (!form.usable) return Param(Capability(which), p1, p2);
  const std::string& s = Capability(which);
  char out[kLongestForm + 12 * std::size(form.pieces)];
  char* end = out;
  for (int i = 0; i < form.count; ++i) {
    const DecimalForm::Piece& piece = form.pieces[i];
    std::memcpy(end, s.data() + piece.start, piece.length);
    end += piece.length;
    if (piece.parameter >= 0) end = WriteDecimal((piece.parameter == 0 ? p1 : p2) + piece.added, end);
  }
  return std::string(out, static_cast<size_t>(end - out));
}

const std::string& TermStrings::Fill(ParamCap which, int p1, int p2) {
  Table& t = tables_[static_cast<int>(which)];
  int index = p1 * t.width + p2;
  if (p1 < 0 || p2 < 0 || p2 >= t.width || index >= t.size) return Other(which, p1, p2);
  if (t.chunks == nullptr)
    t.chunks.reset(
        new std::unique_ptr<const std::string*[]>[static_cast<size_t>((t.size + Table::kChunk - 1) / Table::kChunk)]);
  std::unique_ptr<const std::string*[]>& chunk = t.chunks[index / Table::kChunk];
  if (chunk == nullptr) chunk.reset(new const std::string*[Table::kChunk]());
  const std::string*& e = chunk[index % Table::kChunk];
  if (e == nullptr) e = &filled_.emplace_back(Filled(which, p1, p2));
  return *e;
}

// Values off the screen are rare; they are kept too, so that each stays in place.
const std::string& TermStrings::Other(ParamCap which, int p1, int p2) {
  auto [at, added] = others_.try_emplace(std::make_tuple(static_cast<int>(which), p1, p2));
  if (added) at->second = Filled(which, p1, p2);
  return at->second;
}

}  // namespace terminal
