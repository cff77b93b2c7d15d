// Storage of the search's lasting text.
#include "navigate/search_state.h"

SearchState Search;
