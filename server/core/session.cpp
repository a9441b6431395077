#include "core/session.h"

namespace velm {

session current_session_record;

void begin_session()
{
    session &s = current_session_record;
    s.size_width = 4;
    s.origin = 0;
    s.array_order = 1;
}

} // namespace velm
