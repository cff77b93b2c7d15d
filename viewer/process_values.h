// The process-wide values of the viewer: colours, the adapter class, the key reader's flag,
// the colour parameter, the search and line-editor state and the print destination. The
// option flags PrintAllowed, FileAllowed, PrintError, EpsonCodes, StyleToFile and ScreenOnly
// live in the document block. All are set at start-up or by the commands named.
#pragma once
#include <cstdint>

#include "screen/pstring.h"

inline constexpr uint8_t kSearchTextCapacity = 28;  // the Find field and the dialog answers

extern uint8_t NormalColor;     // attribute of body text
extern uint8_t HighlightColor;  // attribute of highlighted body text (style runs)
extern uint8_t StatusColor;     // attribute of the title bar and the command line
extern uint8_t AdapterKind;     // 1 monochrome, 2 colour without EGA or VGA, 3 EGA or VGA
extern bool ExtendedKey;        // the last ReadKeyCode result is an extended key's scan code
extern int32_t ColorParam;      // the converted colour parameter
extern int16_t ParseError;      // error position of the last conversion, 0 = valid

extern PString<kSearchTextCapacity> SearchText;  // the search text as typed, or a link's digits
extern PString<kSearchTextCapacity> SearchKey;   // SearchText upper-cased
extern bool InsertMode;        // the line editor inserts (true) or overwrites
extern uint16_t EditAccepted;  // the last line edit ended with Enter (1) or Esc (0)
extern bool ToFile;            // the print output is a file (true) or the printer

inline constexpr uint8_t kAdapterMono = 1;
inline constexpr uint8_t kAdapterCga = 2;
inline constexpr uint8_t kAdapterEgaVga = 3;
