// The code page 437 table: each glyph gives its byte back, controls have no glyph, and the
// look-alikes that authors type land on the right byte, while a typed key takes glyphs only.
#include "codepage/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(Cp437Test, EveryByteWithAGlyphRoundTrips) {
  for (int b = 1; b < 256; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
}

TEST(Cp437Test, KeysTakeGlyphsOnlyAuthorsTheLookAlikesToo) {
  EXPECT_EQ(Cp437OfGlyph(0x2500), 0xC4);
  EXPECT_EQ(Cp437OfGlyph(0x0153), -1);
  EXPECT_EQ(Cp437OfGlyph(0x001B), -1);
  EXPECT_EQ(Cp437OfGlyph(0x03B2), -1);
  EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);
  for (int b = 1; b < 256; ++b) EXPECT_EQ(Cp437OfGlyph(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
}

struct GlyphCase {
  char32_t unicode;
  int byte;  // -1: no glyph
};

class Cp437GlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437GlyphTest, MapsToByte) {
  EXPECT_EQ(UnicodeToCp437(GetParam().unicode), GetParam().byte)
      << std::hex << static_cast<uint32_t>(GetParam().unicode);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp437GlyphTest,
                         ::testing::Values(GlyphCase{U'A', 0x41}, GlyphCase{U'~', 0x7E},      // ASCII
                                           GlyphCase{0x263A, 0x01},                           // smiley
                                           GlyphCase{0x2302, 0x7F},                           // house
                                           GlyphCase{U'é', 0x82}, GlyphCase{U'Ü', 0x9A},      // accented letters
                                           GlyphCase{0x2554, 0xC9}, GlyphCase{0x2588, 0xDB},  // box and block
                                           GlyphCase{0x00A0, 0xFF},                           // no-break space
                                           GlyphCase{U'ß', 0xE1}, GlyphCase{0x03B2, 0xE1},    // sharp s and beta
                                           GlyphCase{0x00B5, 0xE6}, GlyphCase{0x03BC, 0xE6},  // micro and mu
                                           GlyphCase{0x0000, -1}, GlyphCase{0x001B, -1},      // controls
                                           GlyphCase{0x007F, -1}, GlyphCase{0x0085, -1}, GlyphCase{0x201C, -1},
                                           GlyphCase{0x20AC, -1},  // not in the code page
                                           GlyphCase{0x1F600, -1}),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(info.param.unicode));
                           return std::string(name);
                         });

}  // namespace
