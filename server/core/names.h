// Names of kinds and precisions, and ordinal endings, for the server's traces and messages.
#pragma once

#include <cstdint>

#include "velm/diag.h"

namespace velm {

// Names used in traces and messages.
const char *kind_name(int kind);
const char *precision_name(int precision);

// English ordinal ending of a 1-based position: "st", "nd", "rd" or "th".
// The messages use three rules that agree up to 20: this one ("th" for
// every position ending in 11, 12 or 13), the brace-element and procedure
// argument one ("th" for 11 to 20 only: "111st") and the function argument
// one ("th" from 4 on: "21th"). Each message keeps its own.
const char *ordinal_suffix(int position);
const char *ordinal_suffix_teens(int position);
const char *ordinal_suffix_first_three(int position);

} // namespace velm
