// The one way values are printed in traces: an element as
// "<name>.<letter>[<position>] = <value>\n", the letter s, d, c, z, i or l
// after its precision, behind two blanks for each level of indent.
// Link the static library velm_diag (velm_add_module does so for modules).
#pragma once

#include <cstdint>
#include <cstdio>

namespace velm {

void print_indent(FILE *stream, int indent);

// Element k of values; position is the subscript text ("3" or "2,5").
// False, printing nothing, for a precision that is not one of the six.
bool print_element(FILE *stream, char name, int precision, const void *values, int64_t k,
                   const char *position);

// The same for the element at (i, j): position "i,j".
bool print_element_at(FILE *stream, char name, int precision, const void *values, int64_t k,
                      int64_t i, int64_t j);

} // namespace velm
