// Nothing of curses is used on the Windows console; term.h holds what is.
#pragma once
