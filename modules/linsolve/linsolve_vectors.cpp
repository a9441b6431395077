// Double-precision vector arithmetic, matrix-vector products and norms
// through the library's vectors.
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "linsolve_entries.h"
#include "lis_borrowed.h"
#include "parallel_loops.h"
#include "velm/diag.h"

namespace linsolve {

namespace {

// The operations that overwrite a vector, and the matrix products, accept columns alone;
// linsolve_dot uses the wider test below.
bool is_double_column(const velm_object *v)
{
    return v->kind == VELM_KIND_COLUMN_VECTOR && v->precision == VELM_PREC_DOUBLE;
}

bool is_double_vector(const velm_object *v)
{
    return (v->kind == VELM_KIND_COLUMN_VECTOR || v->kind == VELM_KIND_ROW_VECTOR) &&
           v->precision == VELM_PREC_DOUBLE;
}

bool is_double_scalar(const velm_object *s)
{
    return s->kind == VELM_KIND_SCALAR && s->precision == VELM_PREC_DOUBLE;
}

// Valid for double vectors alone: callers check the precision first, as the cast cannot.
double *values_of(velm_object *v)
{
    return static_cast<double *>(v->u.vector.data);
}

// The length comes from v, so w must have been created with that length; the callers size their
// work vectors from the same operand.
void load(work_vector &w, velm_object *v)
{
    velm::copy_doubles(v->u.vector.length, values_of(v), w.values());
}

void store(velm_object *v, const work_vector &w)
{
    velm::copy_doubles(v->u.vector.length, w.values(), values_of(v));
}

// v := s v, as second := s first + 0; a new work vector already holds
// the zeros.
int scale(velm_object *s, velm_object *v)
{
    if (!is_double_scalar(s) || !is_double_column(v)) return -1;
    const int32_t n = v->u.vector.length;
    work_vector first(n), second(n);
    if (!first.ok() || !second.ok()) return -1;
    load(first, v);
    // Adds s * first to second, so the result depends on second being zero: s = 2 and v = (1, 3)
    // give (0, 0) + (2, 6) = (2, 6).
    lis_vector_axpy(s->u.scalar.d, first.get(), second.get());
    store(v, second);
    return 0;
}

// b := a + sign b.
int combine(velm_object *a, velm_object *b, double sign)
{
    // Unequal lengths are refused up front, because n is taken from a and the copy of b would not
    // match its work vector.
    if (!is_double_column(a) || !is_double_column(b) || a->u.vector.length != b->u.vector.length)
        return -1;
    const int32_t n = a->u.vector.length;
    work_vector first(n), second(n);
    if (!first.ok() || !second.ok()) return -1;
    load(first, a);
    load(second, b);
    // Computes second := first + sign * second, which is why b is loaded into second. With a = (5,
    // 7), b = (2, 3) and sign = -1 it gives (3, 4). Both operands have been copied by now, so a
    // and b may be the same object.
    lis_vector_xpay(first.get(), sign, second.get());
    store(b, second);
    return 0;
}

// There is no result object: call_matvec overwrites the vector in argv[1], as the RIGHT rows of
// the table declare.
int matvec(const char *name, int type, int argc, module_arg *argv)
{
    trace(name, argv[0].object, argv[1].object);
    if (argc != 2) return -1;
    return call_matvec(type, argv[0].object, argv[1].object);
}

// One library vector per part of v's elements, read as doubles.
template <class T> void split_parts(const velm_object *v, double *re, double *im)
{
    // T has to be the element type that v's precision stands for; the switch in norm2 makes that
    // match.
    const T *in = static_cast<const T *>(v->u.vector.data);
    velm::for_ranges(v->u.vector.length, [=](int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            // Decided at compile time, so the code for real types does not touch im and norm2 can
            // pass nullptr for it.
            if constexpr (std::is_same_v<T, std::complex<float>> ||
                          std::is_same_v<T, std::complex<double>>) {
                re[k] = (double)in[k].real();
                im[k] = (double)in[k].imag();
            } else {
                // A 64-bit integer beyond 2^53 may be rounded here: 2^53 + 1 becomes 2^53.
                re[k] = (double)in[k];
            }
        }
    });
}

// The Euclidean norm of any vector; false for an unknown precision.
bool norm2(const velm_object *v, double &result)
{
    const int32_t n = v->u.vector.length;
    const bool complex =
        v->precision == VELM_PREC_COMPLEX || v->precision == VELM_PREC_DOUBLE_COMPLEX;
    // A real vector has no imaginary part, so im is then created with length 0 and left unused.
    work_vector re(n), im(complex ? n : 0);
    if (!re.ok() || !im.ok()) return false;
    switch (v->precision) {
    case VELM_PREC_FLOAT: split_parts<float>(v, re.values(), nullptr); break;
    case VELM_PREC_DOUBLE: split_parts<double>(v, re.values(), nullptr); break;
    case VELM_PREC_INT: split_parts<int32_t>(v, re.values(), nullptr); break;
    case VELM_PREC_LONG: split_parts<int64_t>(v, re.values(), nullptr); break;
    case VELM_PREC_COMPLEX: split_parts<std::complex<float>>(v, re.values(), im.values()); break;
    case VELM_PREC_DOUBLE_COMPLEX:
        split_parts<std::complex<double>>(v, re.values(), im.values());
        break;
    default: velm::trap(unit, __LINE__); return false;
    }
    if (!complex) return lis_vector_nrm2(re.get(), &result) == LIS_SUCCESS;
    // The squared norm is the sum over both parts. For the elements 3 + 4i and 12, re = (3, 12)
    // gives 153 and im = (4, 0) gives 16; the root of 169 is 13.
    double rr = 0, ii = 0;
    lis_vector_dot(re.get(), re.get(), &rr);
    lis_vector_dot(im.get(), im.get(), &ii);
    result = std::sqrt(rr + ii);
    return true;
}

} // namespace

// Works on copies, so x keeps its old contents on every path that returns -1. A type code other
// than the two known ones is trapped before in_format sees it, since in_format would take it for
// dense.
int call_matvec(int type, velm_object *A, velm_object *x)
{
    if (type != crs_type && type != dense_type) {
        velm::trap(unit, __LINE__);
        return -1;
    }
    if (A->precision != VELM_PREC_DOUBLE || !in_format(type, A) || !is_double_column(x)) return -1;
    const int32_t n = A->u.matrix.rows;
    if (A->u.matrix.cols != n) {
        printf("linsolve: call_matvec: not a square matrix\n");
        return -1;
    }
    // A is square by now, so this one test covers both the input and the result, which replaces x
    // in place and must have the same length.
    if (x->u.vector.length != n) return -1;
    borrowed_matrix M(type, A);
    // The product needs a vector of its own: each row of A reads the original elements of x, so
    // writing into u would spoil the rows still to come.
    work_vector u(n), w(n);
    if (!M.ok() || !u.ok() || !w.ok()) return -1;
    load(u, x);
    // The operands were checked above, so an error at this point is not one a client's sizes can
    // explain; it is trapped instead of reported as a mismatch.
    if (lis_matvec(M.get(), u.get(), w.get()) != LIS_SUCCESS) {
        velm::trap(unit, __LINE__);
        return -1;
    }
    store(x, w);
    return 0;
}

} // namespace linsolve

using namespace linsolve;

int linsolve_mul_scalar_vector(int argc, module_arg *argv)
{
    trace("linsolve_mul_scalar_vector", argv[0].object, argv[1].object);
    if (argc != 2) return -1;
    return scale(argv[0].object, argv[1].object);
}

int linsolve_mul_vector_scalar(int argc, module_arg *argv)
{
    trace("linsolve_mul_vector_scalar", argv[0].object, argv[1].object);
    if (argc != 2) return -1;
    // The operands are swapped because scale takes the scalar first. The vector changed is
    // therefore argv[0], in line with the LEFT row of the table.
    return scale(argv[1].object, argv[0].object);
}

int linsolve_add_vector_vector(int argc, module_arg *argv)
{
    trace("linsolve_add_vector_vector", argv[0].object, argv[1].object);
    if (argc != 2) return -1;
    return combine(argv[0].object, argv[1].object, 1.0);
}

int linsolve_sub_vector_vector(int argc, module_arg *argv)
{
    trace("linsolve_sub_vector_vector", argv[0].object, argv[1].object);
    if (argc != 2) return -1;
    // argv[0] is what is subtracted from and argv[1] receives the difference: 5 - 2 leaves 3 in
    // the second operand.
    return combine(argv[0].object, argv[1].object, -1.0);
}

int linsolve_matvec_dense(int argc, module_arg *argv)
{
    return matvec("linsolve_matvec_dense", dense_type, argc, argv);
}

int linsolve_matvec_crs(int argc, module_arg *argv)
{
    return matvec("linsolve_matvec_crs", crs_type, argc, argv);
}

int linsolve_dot(int argc, module_arg *argv)
{
    velm_object *x = argv[0].object, *y = argv[1].object;
    trace("linsolve_dot", x, y);
    if (argc != 2) return -1;
    // Rows and columns may be mixed here, since the sum of products depends on the elements and
    // their count but not on the orientation.
    if (!is_double_vector(x) || !is_double_vector(y) || x->u.vector.length != y->u.vector.length) {
        velm::report_from("linsolve", "linsolve_dot: double vectors of one length expected");
        return -1;
    }
    const int32_t n = x->u.vector.length;
    work_vector u(n), w(n);
    if (!u.ok() || !w.ok()) return -1;
    load(u, x);
    load(w, y);
    double value = 0;
    lis_vector_dot(u.get(), w.get(), &value);
    argv[2].object = velm_object_new_double(value);
    return argv[2].object ? 0 : -1;
}

int linsolve_func_norm2(int argc, module_arg *argv)
{
    velm_object *v = argv[0].object;
    printf("linsolve: linsolve_func_norm2(0x%lx)\n", velm::address(v));
    // The precision is not tested here: norm2 accepts the six it can convert and returns false for
    // others.
    if (argc != 1 || (v->kind != VELM_KIND_COLUMN_VECTOR && v->kind != VELM_KIND_ROW_VECTOR))
        return -1;
    double result = 0;
    if (!norm2(v, result)) return -1;
    // The result follows the single argument, and it is a double whatever the precision of the
    // vector.
    argv[1].object = velm_object_new_double(result);
    return argv[1].object ? 0 : -1;
}
