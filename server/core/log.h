// The server log "server.log" and the wall clock.
#pragma once

extern "C" {
int velm_log_init(void);
[[gnu::format(printf, 1, 2)]] void velm_log(const char *format, ...);
void velm_log_finish(void);
double wtime(void);
}
