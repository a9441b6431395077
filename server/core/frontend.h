// The listener: accepts clients one after another until one asks to quit.
#pragma once

extern "C" {
int frontend(void);
void sighandler(int sig);
}
