// Storage of the viewer's process-wide values.
#include "viewer/process_values.h"

SearchState Search;
PrintChoice Print;
