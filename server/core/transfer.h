// Object transfer: the server's side of put and get.
#pragma once

#include "velm/velm.h"

namespace velm {

// Receives one object (put). Null when it cannot be received; then in_step
// tells whether the connection is still in step with the client (false: the
// client's remaining bytes cannot be told apart from requests).
velm_object *recv_object(int sock, bool *in_step);

// Sends a variable's object (get); 0, or -1 when a matrix cannot be sent.
int send_object(int sock, const velm_object *object);

} // namespace velm
