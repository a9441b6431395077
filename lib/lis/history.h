// The residual history of the most recent solve, shared by the whole
// process.
#pragma once

#include <vector>

namespace lis {

void clear_history();
// The history a solve appends to; cleared by every solve.
std::vector<double> &history();

} // namespace lis
