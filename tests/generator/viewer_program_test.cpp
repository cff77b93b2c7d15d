// A viewer file is taken only when it is a whole program of the reader's kind: the stand-in
// viewers pass, and each damage of one is refused with its reason.
#include "tools/tavrin/viewer_program.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "tests/generator/generator_fixture.h"
#include "tools/tavrin/text_codes.h"

namespace {

using tavrin::ProgramKind;
using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using Segment = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;

// Changes the ELF header or the first program header of a stand-in viewer in place.
void EditHeader(std::vector<uint8_t>& image, void (*edit)(Header&)) {
  // The header is copied out and back because the bytes of a vector may not be accessed as a
  // Header in place. The image must hold at least sizeof(Header) bytes; nothing here checks it.
  Header h;
  std::memcpy(&h, image.data(), sizeof h);
  edit(h);
  std::memcpy(image.data(), &h, sizeof h);
}
void EditSegment(std::vector<uint8_t>& image, void (*edit)(Segment&)) {
  Segment s;
  std::memcpy(&s, image.data() + sizeof(Header), sizeof s);
  edit(s);
  std::memcpy(image.data() + sizeof(Header), &s, sizeof s);
}

struct ProgramCase {
  const char* name;
  bool dos;                                     // the viewer of a DOS reader, else of this system
  void (*damage)(std::vector<uint8_t>& image);  // on the stand-in viewer of that kind
  const char* why;                              // empty: taken
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name on a
// failure, instead of the raw bytes of the struct.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ViewerProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ViewerProgramTest, TakesWholeProgramsOfItsKindOnly) {
  const ProgramCase& c = GetParam();
  std::vector<uint8_t> image = c.dos ? genfix::FakeDosViewer() : genfix::FakeViewer();
  if (c.damage) c.damage(image);
  std::string why;
  bool taken = tavrin::CheckViewerProgram(image, c.dos ? ProgramKind::DosCom : ProgramKind::Elf, why);
  // The result and the reason are checked apart: a taken program must also leave the reason empty,
  // and a refused one must give exactly the expected text.
  EXPECT_EQ(taken, std::string(c.why).empty()) << why;
  EXPECT_EQ(why, c.why);
}

// The block alone, as the 20,100 bytes of a reader's block cut out of it.
void BlockAlone(std::vector<uint8_t>& image) {
  size_t start = genfix::FakeViewerBlockStart();
  image = std::vector<uint8_t>(image.begin() + static_cast<long>(start),
                               image.begin() + static_cast<long>(start + kBlockSize));
}
// The block stays whole, so the search for it succeeds and the check of the segments has to find
// the damage. With the block at byte 4103, the file keeps 4103 + 20100 + 10 = 24213 bytes of the
// 27203 its segment needs.
void CutAfterTheBlock(std::vector<uint8_t>& image) { image.resize(genfix::FakeViewerBlockStart() + kBlockSize + 10); }
void CutInTheHeader(std::vector<uint8_t>& image) { image.resize(sizeof(Header) - 1); }
void ARelocatableObject(std::vector<uint8_t>& image) {
  EditHeader(image, [](Header& h) { h.e_type = ET_REL; });
}
// The replacement always differs from the machine the test runs on: a MIPS build gets SPARC, and
// other builds get MIPS.
void AnotherProcessor(std::vector<uint8_t>& image) {
  EditHeader(image, [](Header& h) { h.e_machine = h.e_machine == EM_MIPS ? EM_SPARC : EM_MIPS; });
}
// Just the class byte changes while the header keeps its old layout. The reason is the same as for
// another processor, so the class must be judged before the other fields are believed.
void AnotherClass(std::vector<uint8_t>& image) { image[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; }
void AnotherByteOrder(std::vector<uint8_t>& image) {
  image[EI_DATA] = image[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
}
// In a 64-bit ELF file a program header has 56 bytes, so 500 of them need 28000, more than the
// 27203 bytes of the whole file.
void HeadersPastTheEnd(std::vector<uint8_t>& image) {
  EditHeader(image, [](Header& h) { h.e_phnum = 500; });  // 500 headers would reach past the end
}
// The offset becomes a value 16 below the top of its unsigned range. Adding the size of the table
// to it would wrap round to a small number, so a plain check of the sum against the file size
// would let it pass.
void HeadersFarAway(std::vector<uint8_t>& image) {
  EditHeader(image, [](Header& h) { h.e_phoff = static_cast<decltype(h.e_phoff)>(-16); });
}
void NoSegments(std::vector<uint8_t>& image) {
  EditHeader(image, [](Header& h) { h.e_phnum = 0; });
}
void ASegmentPastTheEnd(std::vector<uint8_t>& image) {
  EditSegment(image, [](Segment& s) { s.p_filesz += 1; });
}
// Offset 16 plus a size of 2^64 - 8 would wrap to 8 and look harmless. The expected reason names
// 18446744073709551615, which is 2^64 - 1, so the sum has to stop at the largest value instead of
// wrapping.
void ASegmentThatWrapsAround(std::vector<uint8_t>& image) {
  EditSegment(image, [](Segment& s) {
    s.p_offset = 16;
    s.p_filesz = static_cast<decltype(s.p_filesz)>(-8);
  });
}
// The segment shrinks, so it still ends inside the file and passes the check for a cut file; what
// fails is the later question whether the block lies in its bytes.
void TheBlockOutsideTheLoadedBytes(std::vector<uint8_t>& image) {
  // loaded in memory, but from no bytes of the file: the block's text would not be there
  EditSegment(image, [](Segment& s) { s.p_filesz = 4096; });
}
// The byte range still covers the block, but a note segment is not loaded as program data, so the
// type alone must lead to the refusal.
void TheBlockInANoteSegment(std::vector<uint8_t>& image) {
  EditSegment(image, [](Segment& s) { s.p_type = PT_NOTE; });
}
void TheDosViewer(std::vector<uint8_t>& image) { image = genfix::FakeDosViewer(); }

void AnElfProgram(std::vector<uint8_t>& image) { image = genfix::FakeViewer(); }
// One byte over the limit: 65536 less the 256 of the PSP leaves 65280.
void OverTheSegment(std::vector<uint8_t>& image) {
  image.resize(65281);
  genfix::SetDosData(image, 0xFFF0, 0);
}
// DOS loads a .COM at 0x100, so a file of 0xFEF0 - 0x100 = 65008 bytes ends at 0xFEF0, exactly
// where its data is set to begin. With 0x100 added, the data reaches 0xFFF0 and is still accepted.
void AtTheLargestSize(std::vector<uint8_t>& image) {
  image.resize(0xFEF0 - 0x100);
  genfix::SetDosData(image, 0xFEF0, 0x100);
}
void AnotherStart(std::vector<uint8_t>& image) { image[0] = 0x90; }
void CutShort(std::vector<uint8_t>& image) { image.resize(genfix::FakeViewerBlockStart() + kBlockSize + 100); }
// The data begins at the next multiple of 16 after the file, so up to 15 bytes of difference are
// normal; 40 more go past that start.
void Lengthened(std::vector<uint8_t>& image) { image.resize(image.size() + 40); }
// The first value is the load address 0x100 plus the file size, rounded up to a multiple of 16, as
// in the undamaged layout. The second is chosen so that both add up to 0xFFFF, which leaves no
// room for the stack.
void DataPastTheStack(std::vector<uint8_t>& image) {
  genfix::SetDosData(image, (0x100 + image.size() + 15) / 16 * 16, 0xFFFF - ((0x100 + image.size() + 15) / 16 * 16));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewerProgramTest,
    ::testing::Values(
        // this system's readers: an ELF program of this machine
        ProgramCase{"Elf", false, nullptr, ""},
        ProgramCase{"ElfBlockAlone", false, BlockAlone, "this is no program of this system: it has no ELF header"},
        ProgramCase{"ElfCutAfterTheBlock", false, CutAfterTheBlock,
                    "the file is cut short: it has 24213 bytes, and its program reaches byte 27203"},
        // a file without a block is refused for that first
        ProgramCase{"ElfCutInTheHeader", false, CutInTheHeader,
                    "no locator mark: this is not a Tavrin viewer or reader"},
        ProgramCase{"ElfRelocatableObject", false, ARelocatableObject,
                    "this ELF file is not a program (a viewer or a reader made by tavrin is one)"},
        ProgramCase{"ElfOfAnotherProcessor", false, AnotherProcessor,
                    "this is a program for another kind of processor"},
        ProgramCase{"ElfOfAnotherClass", false, AnotherClass, "this is a program for another kind of processor"},
        ProgramCase{"ElfOfAnotherByteOrder", false, AnotherByteOrder,
                    "this is a program for another kind of processor"},
        ProgramCase{"ElfHeadersPastTheEnd", false, HeadersPastTheEnd,
                    "the file is cut short: its program headers are not all in it"},
        ProgramCase{"ElfHeadersFarAway", false, HeadersFarAway,
                    "the file is cut short: its program headers are not all in it"},
        ProgramCase{"ElfWithoutSegments", false, NoSegments,
                    "the file is cut short: its program headers are not all in it"},
        ProgramCase{"ElfSegmentPastTheEnd", false, ASegmentPastTheEnd,
                    "the file is cut short: it has 27203 bytes, and its program reaches byte 27204"},
        ProgramCase{"ElfSegmentThatWrapsAround", false, ASegmentThatWrapsAround,
                    "the file is cut short: it has 27203 bytes, and its program reaches byte 18446744073709551615"},
        ProgramCase{"ElfBlockOutsideTheLoadedBytes", false, TheBlockOutsideTheLoadedBytes,
                    "its document block is not in the data that the program loads when it runs"},
        ProgramCase{"ElfBlockInANoteSegment", false, TheBlockInANoteSegment,
                    "its document block is not in the data that the program loads when it runs"},
        ProgramCase{"DosViewerForThisSystem", false, TheDosViewer,
                    "this is the DOS viewer, a .COM program; make a DOS reader with --target dos"},
        // DOS readers: a .COM of the DOS viewer's layout
        ProgramCase{"Com", true, nullptr, ""}, ProgramCase{"ComAtTheLargestSize", true, AtTheLargestSize, ""},
        ProgramCase{"ComElfProgram", true, AnElfProgram,
                    "this is a program of this system, not a DOS .COM; --target dos takes the DOS viewer or a DOS "
                    "reader"},
        ProgramCase{"ComBlockAlone", true, BlockAlone,
                    "this is not the DOS viewer: it does not start with the viewer's start-up code"},
        ProgramCase{"ComOverItsSegment", true, OverTheSegment,
                    "it has 65281 bytes; a .COM program holds at most 65280 (64 KiB less the 256 of its PSP)"},
        ProgramCase{"ComWithAnotherStart", true, AnotherStart,
                    "this is not the DOS viewer: it does not start with the viewer's start-up code"},
        ProgramCase{"ComCutShort", true, CutShort,
                    "the file is cut short: it has 24303 bytes, and its program needs about 27216"},
        ProgramCase{"ComLengthened", true, Lengthened,
                    "the file is longer than its program: its data starts at byte 27216"},
        ProgramCase{"ComDataPastItsStack", true, DataPastTheStack,
                    "its data does not fit below its stack in the 64 KiB of a .COM"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
