/*
 * Prints array elements for traces, one per line, choosing the element type, letter and number
 * format from the precision code. The storage index k picks the value while the position is only
 * printed, so the caller must keep the two in agreement.
 */
#include "velm/element_print.h"

#include "velm/object_header.h"

namespace velm {

void print_indent(FILE *stream, int indent)
{
    for (int level = 0; level < indent; ++level) fputs("  ", stream);
}

bool print_element(FILE *stream, char name, int precision, const void *values, int64_t k,
                   const char *position)
{
    switch (precision) {
    case VELM_PREC_FLOAT:
        fprintf(stream, "%c.s[%s] = %e\n", name, position,
                (double)static_cast<const float *>(values)[k]);
        return true;
    case VELM_PREC_DOUBLE:
        fprintf(stream, "%c.d[%s] = %e\n", name, position, static_cast<const double *>(values)[k]);
        return true;
    case VELM_PREC_COMPLEX: {
        // Complex values lie as pairs of real and imaginary part, so element 3 starts at float 6.
        const float *c = static_cast<const float *>(values) + 2 * k;
        // The plus flag forces a sign on the imaginary part: 1 and -2 print as
        // 1.000000e+00-2.000000e+00i.
        fprintf(stream, "%c.c[%s] = %e%+ei\n", name, position, (double)c[0], (double)c[1]);
        return true;
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        const double *z = static_cast<const double *>(values) + 2 * k;
        fprintf(stream, "%c.z[%s] = %e%+ei\n", name, position, z[0], z[1]);
        return true;
    }
    case VELM_PREC_INT:
        fprintf(stream, "%c.i[%s] = %d\n", name, position, static_cast<const int32_t *>(values)[k]);
        return true;
    case VELM_PREC_LONG:
        fprintf(stream, "%c.l[%s] = %lld\n", name, position,
                (long long)static_cast<const int64_t *>(values)[k]);
        return true;
    default: return false;
    }
}

bool print_element_at(FILE *stream, char name, int precision, const void *values, int64_t k,
                      int64_t i, int64_t j)
{
    // A 64-bit number takes at most 20 characters, so two of them with the comma and terminator
    // need 42 bytes.
    char position[48];
    snprintf(position, sizeof position, "%lld,%lld", (long long)i, (long long)j);
    return print_element(stream, name, precision, values, k, position);
}

} // namespace velm
