// Entry points for Fortran callers: lower case with one trailing underscore,
// every argument by reference, the hidden CHARACTER length last, by value
// (size_t, as gfortran passes it). Each adapter builds the C call's
// arguments and stores its result in ierr.
#include <string>

#include "connection.h"
#include "get.h"
#include "velm/client.h"

using namespace velm::client;

namespace {

// A Fortran string as a C string, trailing blanks kept.
std::string c_string(const char *text, size_t length)
{
    // Fortran text carries no terminating null, so the length alone marks its end; c_str()
    // supplies the terminator for the C call.
    return std::string(text, length);
}

// A blank-padded name too long for a request loses its padding: the server
// reads a name only up to its first blank anyway.
std::string variable_name(const char *text, size_t length)
{
    std::string name = c_string(text, length);
    if (name.size() > VELM_MAX_NAME_LENGTH) {
        // "abc" padded to 40 characters has its last non-blank at 2 and shrinks to 3; an all-blank
        // name becomes empty. Text that itself exceeds the limit stays too long.
        std::size_t last = name.find_last_not_of(' ');
        name.resize(last == std::string::npos ? 0 : last + 1);
    }
    return name;
}

client_object record(int32_t kind, int32_t precision, void *data)
{
    // The braces zero every field, which the reserved words need because they are sent as they
    // stand, and leave unused array pointers null.
    client_object obj{};
    obj.kind = kind;
    obj.precision = precision;
    obj.data = data;
    return obj;
}

// obj is a copy, so the format_id that VELM_PUT sets in it never reaches the Fortran caller.
void put(const char *name, size_t name_len, client_object obj, int32_t *ierr)
{
    *ierr = VELM_PUT(variable_name(name, name_len).c_str(), &obj);
}

// The received sizes, kind and precision end up in this local copy and are lost; the caller sees
// only its arrays and ierr. The accept test runs before any array is received, so a refused value
// leaves those arrays untouched.
void get(const char *name, size_t name_len, client_object obj, Acceptor accept, int32_t *ierr)
{
    *ierr = get_value(obj, variable_name(name, name_len).c_str(), accept);
}

bool is_vector(int32_t kind)
{
    return kind == VELM_KIND_ROW_VECTOR || kind == VELM_KIND_COLUMN_VECTOR;
}

// The format is left unnamed because only the kind matters; the parameter is there to match the
// Acceptor type.
bool takes_scalar(int32_t kind, MatrixFormat)
{
    return kind == VELM_KIND_SCALAR;
}

// One element always fits an array meant for a vector or a matrix, and the
// server keeps a one-row or one-column matrix as a vector.
bool takes_vector(int32_t kind, MatrixFormat)
{
    return kind == VELM_KIND_SCALAR || is_vector(kind);
}

// Other matrix formats are refused because their elements would not land in the column order that
// a Fortran array expects.
bool takes_dense_matrix(int32_t kind, MatrixFormat format)
{
    return kind == VELM_KIND_SCALAR || is_vector(kind) ||
           (kind == VELM_KIND_MATRIX && format == MatrixFormat::dense);
}

// Vectors and scalars are refused, unlike in the dense case: they bring no row pointers or column
// indices to fill the caller's arrays.
bool takes_crs_matrix(int32_t kind, MatrixFormat format)
{
    return kind == VELM_KIND_MATRIX && format == MatrixFormat::crs;
}

bool takes_cubic_array(int32_t kind, MatrixFormat)
{
    return kind == VELM_KIND_CUBIC_ARRAY;
}

} // namespace

extern "C" {

// Calls VELM_INIT_1 directly because VELM_INIT fixes the origin at 0. The origin is sent once, in
// the handshake, and holds for the whole connection.
void velm_init_(int32_t *ierr)
{
    *ierr = VELM_INIT_1(1);
}

void velm_finalize_(int32_t *ierr)
{
    *ierr = VELM_FINALIZE();
}

// Trailing blanks are sent and count towards VELM_MAX_COMMAND_LENGTH: a short command in a
// 5000-character variable is refused.
void velm_exec_(const char *cmd, int32_t *ierr, size_t cmd_len)
{
    *ierr = VELM_EXEC(c_string(cmd, cmd_len).c_str());
}

void velm_put_scalar_(const char *name, void *data, const int32_t *prec, int32_t *ierr,
                      size_t name_len)
{
    put(name, name_len, record(VELM_KIND_SCALAR, *prec, data), ierr);
}

void velm_put_row_vector_(const char *name, void *data, const int32_t *n, const int32_t *prec,
                          int32_t *ierr, size_t name_len)
{
    client_object obj = record(VELM_KIND_ROW_VECTOR, *prec, data);
    // Counts elements, not bytes; the precision gives the size of each.
    obj.vector_length = *n;
    put(name, name_len, obj, ierr);
}

void velm_put_column_vector_(const char *name, void *data, const int32_t *n, const int32_t *prec,
                             int32_t *ierr, size_t name_len)
{
    client_object obj = record(VELM_KIND_COLUMN_VECTOR, *prec, data);
    obj.vector_length = *n;
    put(name, name_len, obj, ierr);
}

// Dense storage is column by column, as in Fortran, so the array goes out without rearranging.
// With m = 3, element (2,3) lies at offset 2 * 3 + 1 = 7.
void velm_put_matrix_(const char *name, void *data, const int32_t *m, const int32_t *n,
                      const int32_t *prec, int32_t *ierr, size_t name_len)
{
    client_object obj = record(VELM_KIND_MATRIX, *prec, data);
    obj.rows = *m;
    obj.cols = *n;
    obj.format_name = VELM_FORMAT_DENSE;
    put(name, name_len, obj, ierr);
}

void velm_put_matrix_crs_(const char *name, void *val, const int32_t *m, const int32_t *n,
                          const int32_t *nnz, int32_t *row_ptr, int32_t *col_idx,
                          const int32_t *prec, int32_t *ierr, size_t name_len)
{
    client_object obj = record(VELM_KIND_MATRIX, *prec, val);
    obj.rows = *m;
    obj.cols = *n;
    obj.nnz = *nnz;
    // Passed on unshifted, since the server was told origin 1. Two rows holding 2 and 1 entries
    // have the row starts 1, 3, 4.
    obj.row_ptr = row_ptr;
    obj.col_idx = col_idx;
    obj.format_name = VELM_FORMAT_CRS;
    put(name, name_len, obj, ierr);
}

void velm_put_cubic_array_(const char *name, void *data, const int32_t *d1, const int32_t *d2,
                           const int32_t *d3, const int32_t *prec, int32_t *ierr, size_t name_len)
{
    client_object obj = record(VELM_KIND_CUBIC_ARRAY, *prec, data);
    // A cubic array borrows fields named for matrices: extents 2, 3, 4 are stored as kl = 2, rows
    // = 3, cols = 4.
    obj.kl = *d1;
    obj.rows = *d2;
    obj.cols = *d3;
    put(name, name_len, obj, ierr);
}

// Kind and precision are 0 because the server supplies both. The precision stored there, not the
// caller's declaration, decides how many bytes are written to data.
void velm_get_scalar_(const char *name, void *data, int32_t *ierr, size_t name_len)
{
    get(name, name_len, record(0, 0, data), takes_scalar, ierr);
}

void velm_get_row_vector_(const char *name, void *data, int32_t *ierr, size_t name_len)
{
    get(name, name_len, record(0, 0, data), takes_vector, ierr);
}

// Same test as for row vectors, so the orientation of the stored value is not checked.
void velm_get_column_vector_(const char *name, void *data, int32_t *ierr, size_t name_len)
{
    get(name, name_len, record(0, 0, data), takes_vector, ierr);
}

// There is no leading-dimension argument: elements arrive packed. A 3 by 2 value fills six
// consecutive places, even if the caller's array was declared with five rows.
void velm_get_matrix_(const char *name, void *data, int32_t *ierr, size_t name_len)
{
    get(name, name_len, record(0, 0, data), takes_dense_matrix, ierr);
}

void velm_get_matrix_crs_(const char *name, void *val, int32_t *row_ptr, int32_t *col_idx,
                          int32_t *ierr, size_t name_len)
{
    // The index arrays are used because data is non-null too; get() looks at them only in that
    // case. A transfer that breaks off can leave these arrays partly overwritten.
    client_object obj = record(0, 0, val);
    obj.row_ptr = row_ptr;
    obj.col_idx = col_idx;
    get(name, name_len, obj, takes_crs_matrix, ierr);
}

// The three extents are not handed back, so the caller has to know them beforehand to interpret
// the array.
void velm_get_cubic_array_(const char *name, void *data, int32_t *ierr, size_t name_len)
{
    get(name, name_len, record(0, 0, data), takes_cubic_array, ierr);
}

} // extern "C"
