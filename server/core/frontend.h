// The listener and the request loop.
#pragma once

extern "C" {
int frontend(void);
int cmd_loop(int sock);
void sighandler(int sig);
void set_origin(int origin);
void set_array_format(int format);
}
