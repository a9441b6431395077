// Variable names in put and get requests.
#pragma once

namespace velm::client {

// A name must fit one request block with its request letter and newline;
// prints why not.
bool variable_name_fits(const char *name);

} // namespace velm::client
