#include "core/names.h"

#include "velm/object_header.h"

namespace velm {

const char *kind_name(int kind)
{
    switch (kind) {
    case VELM_KIND_SCALAR: return "scalar";
    case VELM_KIND_RANGE: return "range";
    case VELM_KIND_COLUMN_VECTOR: return "column vector";
    case VELM_KIND_ROW_VECTOR: return "row vector";
    case VELM_KIND_MATRIX: return "matrix";
    case VELM_KIND_CUBIC_ARRAY: return "cubic array";
    default: return "unknown";
    }
}

const char *precision_name(int precision)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return "float";
    case VELM_PREC_DOUBLE: return "double";
    case VELM_PREC_COMPLEX: return "complex";
    case VELM_PREC_DOUBLE_COMPLEX: return "double complex";
    case VELM_PREC_INT: return "int";
    case VELM_PREC_LONG: return "long";
    default: return "unknown";
    }
}

const char *ordinal_suffix(int position)
{
    int tens = position % 100;
    if (tens >= 11 && tens <= 13) return "th";
    switch (position % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

const char *ordinal_suffix_teens(int position)
{
    if (position >= 11 && position <= 20) return "th";
    return ordinal_suffix(position % 10);
}

const char *ordinal_suffix_first_three(int position)
{
    return position >= 1 && position <= 3 ? ordinal_suffix(position) : "th";
}

} // namespace velm
