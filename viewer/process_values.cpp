// Storage of the viewer's process-wide values.
#include "viewer/process_values.h"

uint8_t NormalColor = 0x07;
uint8_t HighlightColor = 0x0E;
uint8_t StatusColor = 0x70;
uint8_t AdapterKind = kAdapterEgaVga;
bool ExtendedKey = false;
int32_t ColorParam = 0;
int16_t ParseError = 0;
PString<kSearchTextCapacity> SearchText;
PString<kSearchTextCapacity> SearchKey;
bool InsertMode = true;
uint16_t EditAccepted = 0;
bool ToFile = false;
