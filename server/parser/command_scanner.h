/* The command language scanner's interface to its parser. */
#ifndef VELM_COMMAND_SCANNER_H
#define VELM_COMMAND_SCANNER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Room for the request text and its terminator. */
#define CMD_TEXT_SIZE 4112

/* Copies text for the next scan; -1 when it does not fit CMD_TEXT_SIZE. */
int set_cmd_text(const char *text);
/* Frees the scanner's buffers after a parse. */
void release_cmd_scanner(void);
int cmdlex(void);
int cmdwrap(void);
int cmdparse(void);

#ifdef __cplusplus
}
#endif

#endif
