// The few terminfo names that the terminal host's capabilities use, for the Windows console:
// there is no terminfo database, so no entry ever loads (the console is driven by the
// built-in xterm description) and only the filling of parameters is real (tparm.cpp).
#pragma once

#define OK 0
#define ERR (-1)

struct TERMINAL;
extern TERMINAL* cur_term;

int setupterm(const char* term, int fd, int* status);
int del_curterm(TERMINAL* terminal);
char* tigetstr(const char* name);
int tigetnum(const char* name);
int tigetflag(const char* name);
// The capability with its parameters filled in, by terminfo's parameter language.
char* tiparm(const char* capability, ...);
