// Elements of the option and parameter arrays by their 1-based positions.
#pragma once

namespace lis {

inline int option_at(const int *options, int position)
{
    return options[position - 1];
}

inline double param_at(const double *params, int position)
{
    return params[position - 1];
}

} // namespace lis
