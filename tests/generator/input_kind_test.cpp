// Input that is no text, and text in another encoding: refused with one message that says
// what the file is and how to convert it.
#include <gtest/gtest.h>

#include "tests/generator/generator_fixture.h"

namespace {

using tavrin::Encoding;

// Feeds source bytes and a stated encoding to the generator and compares the whole message text,
// so a changed position, a changed byte count or an extra message fails the row. Table rows run
// through the parameterized test, each under its own name; two plain tests after the table cover a
// code page 437 text that is accepted and a short text with one stray byte.
struct KindCase {
  const char* name;
  // A std::string because a source may hold NUL bytes: such a row passes its length, as the 10 in
  // NulBytes, where a bare literal would end at the NUL.
  std::string source;
  Encoding encoding;
  std::string messages;  // every message
};

class InputKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(InputKindTest, RefusesWithOneMessage) {
  genfix::Made made = genfix::MakeFrom(GetParam().source, {}, GetParam().encoding);
  // EXPECT rather than ASSERT, so a text wrongly accepted still shows its messages.
  EXPECT_TRUE(made.refused);
  EXPECT_EQ(made.messages, GetParam().messages);
}

// 37 is odd, so its multiples modulo 256 meet every byte value once in 256 steps: 600 bytes hold
// each value two or three times, with NUL at 0, 256 and 512.
std::string Binary() {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>(i * 37 % 256);
  return bytes;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, InputKindTest,
    ::testing::Values(
        KindCase{"NulBytes", std::string("text\0more\n", 10), Encoding::Utf8, "error: not a text file\n"},
        KindCase{"MostlyNotUtf8", "a" + std::string(40, '\xFF') + "\n", Encoding::Utf8, "error: not a text file\n"},
        KindCase{"BinaryAsCodePage437", Binary(), Encoding::Cp437, "error: not a text file\n"},
        KindCase{"Latin1", "caf\xE9\ncr\xE8me br\xFBl\xE9" "e\n", Encoding::Utf8,
                 "1:4: error: this is not UTF-8 (4 bytes, the first here); it reads as Latin-1: convert it with "
                 "iconv -f latin1 -t utf-8\n"},
        KindCase{"Windows1252Punctuation", "Caf\xE9 \x96 \x93quoted\x94\n", Encoding::Utf8,
                 "1:4: error: this is not UTF-8 (4 bytes, the first here); for a Windows-1252 file, convert it with "
                 "iconv -f cp1252 -t utf-8; for a code page 437 file, use --cp437\n"},
        KindCase{"CodePage437Letters", "caf\x82 na\x8Bve\n", Encoding::Utf8,
                 "1:4: error: this is not UTF-8 (2 bytes, the first here); for a code page 437 file, use --cp437\n"},
        KindCase{"Utf16", std::string("\xFF\xFEh\0i\0\n\0", 8), Encoding::Utf8,
                 "error: not a text file: it reads as UTF-16; convert it with iconv -f utf-16 -t utf-8\n"},
        KindCase{"StrayBytesInUtf8", "caf\xC3\xA9 cr\xE8me \xE2\x80\x94 na\xC3\xAFve \xC3\xA0\n", Encoding::Utf8,
                 "1:8: error: this is not UTF-8; the rest of the file is UTF-8: type these characters again\n"
                 "1:12: warning: dashes, hyphens and minus signs: 1 written as - (an em dash as --) here; --strict "
                 "refuses it\n"},
        KindCase{"OneStrayByteBesideOneUtf8Letter", "caf\xC3\xA9 caf\xE9\n", Encoding::Utf8,
                 "1:9: error: this is not UTF-8; the rest of the file is UTF-8: type these characters again\n"},
        KindCase{"CodePage437FramesOnly", "\xCD\xCD\xCD\xCD\xCD\xCD\nok\n\xCD\xCD\xCD\xCD\xCD\xCD\n", Encoding::Utf8,
                 "1:1: error: this is not UTF-8 (12 bytes, the first here); for a code page 437 file, use --cp437\n"},
        KindCase{"CodePage437Frame", "A frame:\n\xCD\xCD\xCD\n", Encoding::Utf8,
                 "2:1: error: this is not UTF-8 (3 bytes, the first here); for a code page 437 file, use --cp437\n"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(InputKindTest, ACodePage437TextMayHoldNulBytes) {
  // The length 6 keeps what follows the NUL; without it the source would be just "a".
  genfix::Made made = genfix::MakeFrom(std::string("a\0b \x82\n", 6), {}, Encoding::Cp437);
  ASSERT_FALSE(made.refused) << made.messages;
  // The NUL and the byte 0x82 come through unchanged; only the line end turns from LF to CR.
  EXPECT_EQ(genfix::BodyOf(made), std::string("a\0b \x82\r", 6));
}

TEST(InputKindTest, AFewStrayBytesAreNotABinaryFile) {
  // The literal is split because a hex escape takes in every hex digit after it, and a and b are
  // hex digits. One bad byte in four still counts as text, against 40 in 42 in the MostlyNotUtf8
  // row.
  EXPECT_EQ(genfix::MakeFrom("\xFF"
                             "ab\n")
                .messages,
            "1:1: error: this is not UTF-8; it reads as Latin-1: convert it with iconv -f latin1 -t utf-8\n");
}

}  // namespace
