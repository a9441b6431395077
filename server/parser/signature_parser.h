/* The signature language: texts such as "vector fft(vector)" that describe
 * a module's language functions and procedures. */
#ifndef VELM_SIGNATURE_PARSER_H
#define VELM_SIGNATURE_PARSER_H

#include "velm/velm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Texts longer than this are cut to it. */
#define SIG_TEXT_LENGTH 1023

/* Fills sig from text; 0 on success, -1 after any error (reported on
 * stderr). sig->params is allocated on success only (null for no
 * parameters); the caller frees it. */
int parse_signature(const char *text, signature *sig);

/* Used by the grammar's actions. */
void sigerror(const char *message);
void add_param(int32_t kind_mask, const char *format_name, int32_t mode);
void set_signature_name(const char *name);
void set_signature_result(int32_t kind, const char *format_name);

#ifdef __cplusplus
}
#endif

#endif
