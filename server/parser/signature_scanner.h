/* The signature scanner's interface to its parser. */
#ifndef VELM_SIGNATURE_SCANNER_H
#define VELM_SIGNATURE_SCANNER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Copies at most SIG_TEXT_LENGTH characters of text for the next scan. */
void set_sig_text(const char *text);
/* Frees the scanner's buffers after a parse. */
void release_sig_scanner(void);
int siglex(void);
int sigwrap(void);
int sigparse(void);

#ifdef __cplusplus
}
#endif

#endif
