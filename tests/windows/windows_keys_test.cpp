// The Windows console's key events as PC keyboard codes, as the keyboard BIOS gives them.
#include <gtest/gtest.h>

#include "host/windows/console_keys.h"
#include "tests/support/case_name.h"

namespace win {
namespace {

using pc::KeyEvent;
using pc::TypedKey;

struct KeyCase {
  const char* name;
  ConsoleKey event;
  std::optional<TypedKey> pc;
};

constexpr uint32_t kAlt = kLeftAlt, kCtrl = kLeftCtrl;

TypedKey Key(uint8_t scan, uint8_t character) { return TypedKey{KeyEvent::Key, scan, character}; }

const KeyCase kCases[] = {
    // extended keys with the BIOS's own codes for their modifiers
    {"Down", {true, 0x28, 0x50, 0, 0}, Key(0x50, 0)},
    {"GreyDown", {true, 0x28, 0x50, 0, kEnhancedKey}, Key(0x50, 0)},
    {"PgDn", {true, 0x22, 0x51, 0, 0}, Key(0x51, 0)},
    {"CtrlPgDn", {true, 0x22, 0x51, 0, kCtrl}, Key(0x76, 0)},
    {"CtrlHome", {true, 0x24, 0x47, 0, kRightCtrl}, Key(0x77, 0)},
    {"F1", {true, 0x70, 0x3B, 0, 0}, Key(0x3B, 0)},
    {"ShiftF5", {true, 0x74, 0x3F, 0, kShiftHeld}, Key(0x58, 0)},
    {"CtrlF10", {true, 0x79, 0x44, 0, kCtrl}, Key(0x67, 0)},
    {"AltF10", {true, 0x79, 0x44, 0, kAlt}, Key(0x71, 0)},
    {"BackTab", {true, 0x09, 0x0F, 0x09, kShiftHeld}, Key(0x0F, 0)},
    {"KeypadEnter", {true, 0x0D, 0x1C, 0x0D, kEnhancedKey}, Key(0x1C, 0x0D)},
    // characters with their key's scan code, the keypad's own
    {"Letter", {true, 0x41, 0x1E, 'a', 0}, Key(0x1E, 'a')},
    {"ShiftedLetter", {true, 0x41, 0x1E, 'A', kShiftHeld}, Key(0x1E, 'A')},
    {"KeypadDigit", {true, 0x61, 0x4F, '1', 0}, Key(0x4F, '1')},
    {"Enter", {true, 0x0D, 0x1C, 0x0D, 0}, Key(0x1C, 0x0D)},
    {"CtrlD", {true, 0x44, 0x20, 0x04, kCtrl}, Key(0x20, 0x04)},
    {"NonAscii", {true, 0xDE, 0x28, u'\u00e9', 0}, Key(0x28, 0x82)},
    {"AltGrCharacter", {true, 0x51, 0x10, '@', kRightAlt | kLeftCtrl}, Key(0x10, '@')},
    // a console that gives a control key without its character
    {"EscWithoutCharacter", {true, 0x1B, 0x01, 0, 0}, Key(0x01, 0x1B)},
    {"EscWithCharacter", {true, 0x1B, 0x01, 0x1B, 0}, Key(0x01, 0x1B)},
    {"BackspaceWithoutCharacter", {true, 0x08, 0x0E, 0, 0}, Key(0x0E, 0x08)},
    // Alt with a letter or a digit: the scan code, character 0
    {"AltD", {true, 0x44, 0x20, 'd', kAlt}, Key(0x20, 0)},
    {"AltOne", {true, 0x31, 0x02, '1', kAlt}, Key(0x78, 0)},
    {"AltZero", {true, 0x30, 0x0B, '0', kRightAlt}, Key(0x81, 0)},
    // a character typed as Alt and keypad digits comes with Alt's release
    {"AltKeypadCharacter", {false, 0x12, 0x38, u'\u00e9', 0}, Key(0, 0x82)},
    {"CtrlC", {true, 0x43, 0x2E, 0x03, kCtrl}, TypedKey{KeyEvent::Break, 0x2E, 0x03}},
    // nothing for a release, a modifier alone, or a character code page 437 lacks
    {"Release", {false, 0x41, 0x1E, 'a', 0}, std::nullopt},
    {"ShiftAlone", {true, 0x10, 0x2A, 0, kShiftHeld}, std::nullopt},
    {"NoGlyph", {true, 0x41, 0x1E, u'\u20ac', 0}, std::nullopt},
    {"HalfAPair", {true, 0x41, 0x1E, u'\xd83d', 0}, std::nullopt},
};

class ConsoleKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyTest, GivesTheBiosCode) {
  const KeyCase& c = GetParam();
  std::optional<TypedKey> got = PcKeyOfEvent(c.event);
  ASSERT_EQ(got.has_value(), c.pc.has_value());
  if (!got) return;
  EXPECT_EQ(got->event, c.pc->event);
  EXPECT_EQ(got->scan, c.pc->scan);
  EXPECT_EQ(got->character, c.pc->character);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleKeyTest, ::testing::ValuesIn(kCases), tabletest::RowName());

}  // namespace
}  // namespace win
