// The request loop of one connection and the settings its requests change.
#pragma once

extern "C" {
// Serves requests until the client closes (1) or asks to quit (0).
int cmd_loop(int sock);
void set_origin(int origin);
void set_array_format(int format);
}
