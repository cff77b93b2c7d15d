// The process-wide values of the viewer: the adapter class, the colour parameter, the search
// state and the print destination. The option flags PrintAllowed, FileAllowed, PrintError,
// EpsonCodes, StyleToFile and ScreenOnly live in the document block, the colours in
// screen/colors.h, the line editor's state in screen/line_editor.h. All are set at start-up
// or by the commands named.
#pragma once
#include <cstdint>

#include "screen/colors.h"
#include "screen/line_editor.h"
#include "screen/pstring.h"

inline constexpr uint8_t kSearchTextCapacity = 28;  // the Find field and the dialog answers

extern uint8_t AdapterKind;     // 1 monochrome, 2 colour without EGA or VGA, 3 EGA or VGA
extern int32_t ColorParam;      // the converted colour parameter
extern int16_t ParseError;      // error position of the last conversion, 0 = valid

extern PString<kSearchTextCapacity> SearchText;  // the search text as typed, or a link's digits
extern PString<kSearchTextCapacity> SearchKey;   // SearchText upper-cased
extern bool ToFile;            // the print output is a file (true) or the printer

inline constexpr uint8_t kAdapterMono = 1;
inline constexpr uint8_t kAdapterCga = 2;
inline constexpr uint8_t kAdapterEgaVga = 3;
