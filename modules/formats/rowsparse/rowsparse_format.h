// The operations of the "VELM:CRS" format table, one unit per concern.
#pragma once

#include "rowsparse_internal.h"

namespace rowsparse {

int proc_new(velm_object *object);
int proc_recv(int sock, velm_object *object);
int proc_send(int sock, velm_object *object);
int proc_free(velm_object *object);
int proc_dup(velm_object *source, velm_object *destination, int copy);
int proc_pconv(velm_object *object, int precision);
int proc_to_dense(velm_object *source, velm_object *destination);
velm_object *proc_subscript(velm_object *object, clist **lists);
int proc_pprint(FILE *stream, velm_object *object, int indent);

} // namespace rowsparse
