// The dense column-major storage format: its operations and the helpers they
// share. Element (i, j) of a rows x cols matrix lives at values[i + rows*j].
#pragma once

#include <cstdint>

#include "velm/diag.h"
#include "velm/velm.h"

namespace array {

// Format id of the dense format, known once init_array has registered it.
int dense_format_id();
void set_dense_format_id(int id);

// The name the module's messages begin with.
constexpr const char *module_name = "array";

using velm::address;

inline dense_storage *storage_of(const velm_object *matrix)
{
    return static_cast<dense_storage *>(matrix->u.matrix.storage);
}

// Elements of a rows x cols matrix, or -1 when a dimension is negative or the
// byte size of the array cannot be represented.
int64_t element_count(int precision, int64_t rows, int64_t cols);

// A dense record for count elements, zeroed when clear is set; null (after a
// message) when the precision is unknown or memory runs out.
dense_storage *allocate_storage(int precision, int64_t count, bool clear);
void release_storage(dense_storage *storage);

// A new dense matrix record with its storage; null after a message.
velm_object *new_dense_matrix(int precision, int32_t rows, int32_t cols, bool clear);

// The eleven-slot operation table.
int proc_new(velm_object *object);
int proc_recv(int sock, velm_object *object);
int proc_send(int sock, velm_object *object);
int proc_free(velm_object *object);
int proc_dup(velm_object *source, velm_object *destination, int copy);
int proc_pconv(velm_object *object, int precision);
int proc_to_dense(velm_object *source, velm_object *destination);
int proc_assign(velm_object *destination, clist **lists, int count, velm_object *source,
                modifier *mod);
velm_object *proc_subscript(velm_object *object, clist **lists);
int proc_pprint(FILE *stream, velm_object *object, int indent);

} // namespace array
