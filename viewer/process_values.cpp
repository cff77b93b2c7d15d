// Storage of the viewer's process-wide values.
#include "viewer/process_values.h"

uint8_t AdapterKind = kAdapterEgaVga;
int32_t ColorParam = 0;
int16_t ParseError = 0;
PString<kSearchTextCapacity> SearchText;
PString<kSearchTextCapacity> SearchKey;
bool ToFile = false;
