// The format's pieces on the wire: kl, ku, then the whole values array.
#pragma once

#include "velm/velm.h"

namespace bandstore {

int proc_recv(int sock, velm_object *object);
int proc_send(int sock, velm_object *object);

} // namespace bandstore
