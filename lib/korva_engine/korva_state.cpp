// The engine's process-wide state (korva_internal.h).
#include "korva_internal.h"

extern "C" {

// Both lists start empty, their headers linked to themselves; refs of -1 marks the table header.
korva_engine_state korva_state = {
    0,
    -1,
    -1,
    0,
    {&korva_state.tables, &korva_state.tables, -1, -1, nullptr, -1},
    {&korva_state.blocks, &korva_state.blocks, nullptr, nullptr},
};
}
