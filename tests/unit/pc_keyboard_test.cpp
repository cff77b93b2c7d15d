// The PC keyboard's tables as a host types on them without a terminal's bytes (the web page
// sends a named key with the modifiers held): the BIOS's precedence of Alt over Ctrl over
// Shift, a modifier a key has no code for, and the two named keys with a character.
#include "host/pc/pc_keyboard.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace {

using pc::NamedKey;

struct ModifierCase {
  const char* name;
  NamedKey key;
  uint8_t modifiers;
  uint8_t scan, character;
};

const ModifierCase kModifierCases[] = {
    {"F1 plain", NamedKey::F1, 0, 0x3B, 0},
    {"Shift F1", NamedKey::F1, pc::kShift, 0x54, 0},
    {"Ctrl F1 over Shift", NamedKey::F1, pc::kCtrl | pc::kShift, 0x5E, 0},
    {"Alt F1 over Ctrl and Shift", NamedKey::F1, pc::kAlt | pc::kCtrl | pc::kShift, 0x68, 0},
    {"Alt F10", NamedKey::F10, pc::kAlt, 0x71, 0},
    {"Shift Up has no code of its own", NamedKey::Up, pc::kShift, 0x48, 0},
    {"Ctrl Shift Home is Ctrl Home", NamedKey::Home, pc::kCtrl | pc::kShift, 0x77, 0},
    {"Ctrl PgDn", NamedKey::PgDn, pc::kCtrl, 0x76, 0},
    {"Alt Del", NamedKey::Del, pc::kAlt, 0xA3, 0},
    {"F12 with Ctrl", NamedKey::F12, pc::kCtrl, 0x8A, 0},
    {"back tab", NamedKey::BackTab, 0, 0x0F, 0},
    {"back tab ignores Alt", NamedKey::BackTab, pc::kAlt, 0x0F, 0},
    {"keypad Enter is Enter", NamedKey::KeypadEnter, pc::kCtrl, 0x1C, 0x0D},
};

void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.name; }

class PcKeyOfTest : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(PcKeyOfTest, TheBiosCode) {
  const ModifierCase& c = GetParam();
  EXPECT_EQ(pc::PcKeyOf(c.key, c.modifiers), (pc::TypedKey{pc::KeyEvent::Key, c.scan, c.character}));
}

INSTANTIATE_TEST_SUITE_P(Table, PcKeyOfTest, ::testing::ValuesIn(kModifierCases), tabletest::RowName());

// Every named key has a code of its own, so no name of the page or the terminal is lost.
TEST(PcKeyOfTest, EveryNamedKeyHasACode) {
  for (int k = 0; k < pc::kNamedKeyCount; ++k) {
    pc::TypedKey plain = pc::PcKeyOf(static_cast<NamedKey>(k), 0);
    EXPECT_NE(plain.scan, 0) << k;
    for (int other = 0; other < k; ++other)
      EXPECT_NE(pc::PcKeyOf(static_cast<NamedKey>(other), 0), plain) << k << " and " << other;
  }
}

// The bytes the page types as characters, and Ctrl-C and Ctrl-Z, which are events, not codes.
TEST(PcKeyOfByteTest, EventsAndKeys) {
  EXPECT_EQ(pc::PcKeyOfByte(0x03), (pc::TypedKey{pc::KeyEvent::Break, 0x2E, 0x03}));
  EXPECT_EQ(pc::PcKeyOfByte(0x1A), (pc::TypedKey{pc::KeyEvent::Suspend, 0x2C, 0x1A}));
  EXPECT_EQ(pc::PcKeyOfByte(0x1B), (pc::TypedKey{pc::KeyEvent::Key, 0x01, 0x1B}));
  EXPECT_EQ(pc::PcKeyOfByte('~'), (pc::TypedKey{pc::KeyEvent::Key, 0x29, '~'}));
  EXPECT_EQ(pc::PcAltKeyOf('5'), (pc::TypedKey{pc::KeyEvent::Key, 0x7C, 0}));
  EXPECT_EQ(pc::PcAltKeyOf('+'), (pc::TypedKey{pc::KeyEvent::Key, 0x83, 0}));
}

}  // namespace
